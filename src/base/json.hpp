#pragma once
// The program's JSON type keeps keys in insertion order: answers and stored
// files have a fixed key order, and nlohmann's default map would sort them.
// parse_json_strict is the one reader of JSON text that comes from outside.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace dicewick {
using Json = nlohmann::ordered_json;

// Compact text (no blanks) as every command answer is written.
inline std::string to_compact(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// What a repeated key in one object does: keep its first place and take its
// last value (as nlohmann does), or make the text unreadable, in any object
// or only in the outermost one.
enum class RepeatedKeys { KeepLast, Refuse, RefuseAtTop };

// The text of the error for a repeated key: "duplicate field `<key>`".
std::string duplicate_field_text(std::string_view key);

// No limit on how deeply arrays and objects nest.
inline constexpr std::size_t kAnyDepth = 0;

// The text of the error for nesting beyond `max_depth`.
std::string too_deep_text(std::size_t max_depth);

// Strict JSON text: one value, only JSON white space around it; a byte-order
// mark, a NUL byte, comments, trailing commas, invalid UTF-8 and lone
// surrogates refused. Any depth of nesting is read without recursion; with a
// `max_depth`, text that opens more arrays and objects inside each other is
// refused while it is read, before any value that deep is built.
Result<Json> parse_json_strict(std::string_view bytes, RepeatedKeys repeated = RepeatedKeys::KeepLast,
                               std::size_t max_depth = kAnyDepth);

// Sets object[key] to value. Unlike operator[], adding a member never copies
// the members already there (they may nest deeply).
void set_member(Json& object, const std::string& key, Json value);

}  // namespace dicewick
