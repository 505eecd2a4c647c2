/*
 * Reads typed arguments out of a call's JSON object and words the errors for those that do not
 * fit. The required readers share one lookup, which fails when the key is absent; the typed ones
 * then check the JSON type before converting, so a mismatch becomes an error value and no
 * conversion is tried. The optional reader does its own lookup, because absence is a normal result
 * there.
 */
#include "platform/call_args.hpp"

namespace dicewick::platform {

namespace {

// Names the offending value for the error text. Scalars are quoted with their content, so 5
// becomes "integer `5`", while arrays and objects are named by shape only, which keeps their
// content out of the message.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

// The pointer refers into call.args, so it is valid only while the call lives and its arguments
// stay unchanged. Arguments that are not an object are reported as a missing key.
Result<const Json*> find_key(const Call& call, std::string_view key) {
  if (call.args.is_object()) {
    auto it = call.args.find(std::string(key));
    if (it != call.args.end()) return &*it;
  }
  return make_error(missing_key_text(call.name, key));
}

Error wrong_type(const Call& call, std::string_view key, const Json& value, std::string_view expected) {
  return make_error(
      invalid_args_text(call.name, key, "invalid type: " + describe(value) + ", expected " + std::string(expected)));
}

}  // namespace

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Result<std::string> required_string(const Call& call, std::string_view key) {
  auto found = find_key(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  if (!value.is_string()) return wrong_type(call, key, value, "a string");
  return value.get<std::string>();
}

Result<bool> required_bool(const Call& call, std::string_view key) {
  auto found = find_key(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  if (!value.is_boolean()) return wrong_type(call, key, value, "a boolean");
  return value.get<bool>();
}

// Whole numbers are accepted as well and converted, so 3 is read as 3.0.
Result<double> required_number(const Call& call, std::string_view key) {
  auto found = find_key(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  if (!value.is_number()) return wrong_type(call, key, value, "f64");
  return value.get<double>();
}

// A key that is present with null succeeds and hands back null; only an absent key fails.
Result<Json> required_value(const Call& call, std::string_view key) {
  auto found = find_key(call, key);
  if (!found) return found.error();
  return *found.value();
}

Result<std::optional<std::string>> optional_string(const Call& call, std::string_view key) {
  if (!call.args.is_object()) return std::optional<std::string>{};
  auto it = call.args.find(std::string(key));
  if (it == call.args.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return wrong_type(call, key, *it, "a string");
  return std::optional<std::string>{it->get<std::string>()};
}

}  // namespace dicewick::platform
