#pragma once
// Typed reading of the members of a JSON record, whether the record came as
// an object (by key) or as an array (by position). A missing member and null
// are the same thing: an error when required, unset when optional. Errors
// name the member: "missing field `id`", "`id`: an integer where a string
// belongs".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.hpp"
#include "base/result.hpp"

namespace dicewick {

// "null", "a boolean", "an integer", "a string", "an array", "an object", ...
const char* json_type_name(const Json& value);

// "`<key>`: <type of value> where <expected> belongs"
Error wrong_type_error(std::string_view key, const Json& value, std::string_view expected);

class JsonField {
 public:
  JsonField(std::string_view key, const Json* value) : key_(key), value_(value) {}

  std::string_view key() const { return key_; }
  // The member's value; null when it is not there.
  const Json* value() const { return value_; }
  bool present() const { return value_ && !value_->is_null(); }
  Error missing() const;

  // Well-formed UTF-8 only.
  Result<std::string> string() const;
  Result<std::optional<std::string>> optional_string() const;
  Result<bool> boolean() const;
  Result<std::optional<bool>> optional_boolean() const;
  // Only a number without sign, fraction or exponent counts: nlohmann keeps
  // those, and only those, as unsigned.
  Result<std::uint64_t> unsigned_integer(std::uint64_t largest) const;
  Result<std::optional<std::uint64_t>> optional_unsigned_integer(std::uint64_t largest) const;

 private:
  std::string_view key_;
  const Json* value_;
};

// The member `key` of an object (absent when `object` is no object).
JsonField field_of(const Json& object, std::string_view key);

// "<record> given as an array of <n> values, expected <required>[ to <all>]"
Error array_size_error(std::string_view record, std::size_t size, std::size_t required, std::size_t all);

// The members named `keys` of a record given as an object, or its values in
// key order when given as an array (fewer than `required` or more than N
// values is an error). Anything else is an error naming `record`.
template <std::size_t N>
Result<std::array<JsonField, N>> fields_of(const Json& value, const std::array<const char*, N>& keys,
                                           std::size_t required, std::string_view record) {
  if (value.is_array()) {
    if (value.size() < required || value.size() > N) return array_size_error(record, value.size(), required, N);
    auto make = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<JsonField, N>{JsonField(keys[I], I < value.size() ? &value[I] : nullptr)...};
    };
    return make(std::make_index_sequence<N>{});
  }
  if (!value.is_object()) return wrong_type_error(record, value, "an object or an array");
  auto make = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<JsonField, N>{field_of(value, keys[I])...};
  };
  return make(std::make_index_sequence<N>{});
}

}  // namespace dicewick
