/*
 * Turns the page's JSON for a finished roll into a RolledDice, checking the fields in the order
 * label, expression, mode, values and returning the first error met.
 */
#include "share/rolled_dice.hpp"

#include <array>
#include <limits>

#include "base/json_fields.hpp"
#include "persist/records.hpp"

namespace dicewick::share {

namespace {

// The order matters: the fields are unpacked by position below, and the array form of a roll lists
// its values in this order.
constexpr std::array<const char*, 4> kKeys{"label", "expression", "mode", "values"};

Result<std::vector<std::uint32_t>> read_values(const JsonField& field) {
  if (!field.present()) return field.missing();
  const Json& list = *field.value();
  if (!list.is_array()) return wrong_type_error(field.key(), list, "an array");
  std::vector<std::uint32_t> values;
  values.reserve(list.size());
  for (const Json& item : list) {
    // The range is checked on the 64-bit value before narrowing: 4294967295 passes, while
    // 4294967296 would turn into 0 if cast first. Negative numbers and fractions, even 3.0, are
    // not unsigned JSON numbers and are refused. An empty list passes.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
      return wrong_type_error(field.key(), item, "a whole number from 0 to 4294967295");
    values.push_back(static_cast<std::uint32_t>(item.get<std::uint64_t>()));
  }
  return values;
}

}  // namespace

Result<RolledDice> read_rolled_dice(const Json& value) {
  auto fields = fields_of(value, kKeys, kKeys.size(), "rolled dice");
  if (!fields) return fields.error();
  const auto& [label_field, expression_field, mode_field, values_field] = fields.value();
  auto label = label_field.string();
  if (!label) return label.error();
  auto expression = expression_field.string();
  if (!expression) return expression.error();
  // Presence is tested first because the next step dereferences the field's value.
  if (!mode_field.present()) return mode_field.missing();
  auto mode = persist::read_roll_mode(*mode_field.value());
  if (!mode) return mode.error();
  auto values = read_values(values_field);
  if (!values) return values.error();
  return RolledDice{std::move(label).value(), std::move(expression).value(), mode.value(), std::move(values).value()};
}

}  // namespace dicewick::share
