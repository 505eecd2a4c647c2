#pragma once
// Argument extraction, done the same way for every command and for the
// framework's own operations: a missing required key and a value of the
// wrong shape have fixed texts.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/call.hpp"

namespace dicewick::platform {

// "command <name> missing required key <key>"
std::string missing_key_text(std::string_view command, std::string_view key);
// "invalid args `<key>` for command `<name>`: <reason>"
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

Result<std::string> required_string(const Call& call, std::string_view key);
Result<bool> required_bool(const Call& call, std::string_view key);
Result<double> required_number(const Call& call, std::string_view key);
// Any JSON value; the command converts it itself.
Result<Json> required_value(const Call& call, std::string_view key);

// Absent or null counts as not given.
Result<std::optional<std::string>> optional_string(const Call& call, std::string_view key);

}  // namespace dicewick::platform
