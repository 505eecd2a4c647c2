#pragma once
// The program's JSON type keeps keys in insertion order: answers and stored
// files have a fixed key order, and nlohmann's default map would sort them.
#include <nlohmann/json.hpp>

namespace dicewick {
using Json = nlohmann::ordered_json;

// Compact text (no blanks) as every command answer is written.
inline std::string to_compact(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace dicewick
