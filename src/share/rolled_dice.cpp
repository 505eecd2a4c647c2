#include "share/rolled_dice.hpp"

#include <array>
#include <limits>

#include "persist/records.hpp"
#include "text/utf8.hpp"

namespace dicewick::share {

namespace {

constexpr std::array<const char*, 4> kKeys{"label", "expression", "mode", "values"};

Result<std::string> text_member(const Json& value, const char* key) {
  if (!value.is_string()) return make_error(std::string("`") + key + "` must be a string");
  const auto& text = value.get_ref<const std::string&>();
  if (!text::is_valid_utf8(text)) return make_error(std::string("`") + key + "` is not valid UTF-8");
  return text;
}

Result<std::vector<std::uint32_t>> values_member(const Json& value) {
  if (!value.is_array()) return make_error("`values` must be an array");
  std::vector<std::uint32_t> values;
  values.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
      return make_error("`values` must hold whole numbers from 0 to 4294967295");
    values.push_back(static_cast<std::uint32_t>(item.get<std::uint64_t>()));
  }
  return values;
}

}  // namespace

Result<RolledDice> read_rolled_dice(const Json& value) {
  std::array<const Json*, 4> members{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const auto found = value.find(kKeys[i]);
      if (found == value.end()) return make_error(std::string("missing field `") + kKeys[i] + "`");
      members[i] = &*found;
    }
  } else if (value.is_array()) {
    if (value.size() != kKeys.size()) return make_error("a rolled dice array must have four members");
    for (std::size_t i = 0; i < kKeys.size(); ++i) members[i] = &value[i];
  } else {
    return make_error("a rolled dice record must be an object or an array");
  }
  auto label = text_member(*members[0], "label");
  if (!label) return label.error();
  auto expression = text_member(*members[1], "expression");
  if (!expression) return expression.error();
  auto mode = persist::read_roll_mode(*members[2]);
  if (!mode) return mode.error();
  auto values = values_member(*members[3]);
  if (!values) return values.error();
  return RolledDice{std::move(label).value(), std::move(expression).value(), mode.value(), std::move(values).value()};
}

}  // namespace dicewick::share
