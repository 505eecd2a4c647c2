/*
 * Reads single members of a JSON record into typed results and words the errors. field_of finds a
 * member and wraps a pointer to it; the typed readers then check presence, type and range in that
 * order. Each optional reader treats an absent or null member as unset and leaves the rest to its
 * required counterpart, so a wrong type is still an error there.
 */
#include "base/json_fields.hpp"

#include "base/text/utf8.hpp"

namespace dicewick {

const char* json_type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number with a fraction or exponent";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    // Reached by the kinds JSON text does not produce, such as binary.
    default: return "a value";
  }
}

Error wrong_type_error(std::string_view key, const Json& value, std::string_view expected) {
  return make_error("`" + std::string(key) + "`: " + json_type_name(value) + " where " + std::string(expected) +
                    " belongs");
}

Error JsonField::missing() const { return make_error("missing field `" + std::string(key_) + "`"); }

Result<std::string> JsonField::string() const {
  if (!present()) return missing();
  if (!value_->is_string()) return wrong_type_error(key_, *value_, "a string");
  const auto& text = value_->get_ref<const std::string&>();
  // A Json string built in code is not checked by nlohmann, so the bytes are checked here.
  if (!text::is_valid_utf8(text)) return make_error("`" + std::string(key_) + "`: text is not valid UTF-8");
  return text;
}

Result<std::optional<std::string>> JsonField::optional_string() const {
  if (!present()) return std::optional<std::string>{};
  auto text = string();
  if (!text) return text.error();
  return std::optional<std::string>{std::move(text).value()};
}

Result<bool> JsonField::boolean() const {
  if (!present()) return missing();
  if (!value_->is_boolean()) return wrong_type_error(key_, *value_, "a boolean");
  return value_->get<bool>();
}

Result<std::optional<bool>> JsonField::optional_boolean() const {
  if (!present()) return std::optional<bool>{};
  auto flag = boolean();
  if (!flag) return flag.error();
  return std::optional<bool>{flag.value()};
}

Result<std::uint64_t> JsonField::unsigned_integer(std::uint64_t largest) const {
  if (!present()) return missing();
  // 5 passes; -1 is kept as a signed integer and 5.0 as a float, so both are refused here.
  if (!value_->is_number_unsigned()) return wrong_type_error(key_, *value_, "a whole number without sign");
  const auto number = value_->get<std::uint64_t>();
  // `largest` itself is allowed: with 255, 255 passes and 256 is refused.
  if (number > largest) return make_error("`" + std::string(key_) + "`: number too large");
  return number;
}

Result<std::optional<std::uint64_t>> JsonField::optional_unsigned_integer(std::uint64_t largest) const {
  if (!present()) return std::optional<std::uint64_t>{};
  auto number = unsigned_integer(largest);
  if (!number) return number.error();
  return std::optional<std::uint64_t>{number.value()};
}

JsonField field_of(const Json& object, std::string_view key) {
  // The field points into `object` and views `key` without copying, so both must outlive it.
  if (!object.is_object()) return JsonField(key, nullptr);
  auto it = object.find(std::string(key));
  return JsonField(key, it == object.end() ? nullptr : &*it);
}

Error array_size_error(std::string_view record, std::size_t size, std::size_t required, std::size_t all) {
  // With 2 required of 3, five values give "expected 2 to 3"; with all 3 required, just "expected
  // 3".
  return make_error(std::string(record) + " given as an array of " + std::to_string(size) + " values, expected " +
                    std::to_string(required) + (required == all ? std::string() : " to " + std::to_string(all)));
}

}  // namespace dicewick
