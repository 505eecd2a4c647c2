#pragma once
// The compiled updater configuration: where updates are looked for and the
// key their packages must be signed with.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dicewick::updates {

struct UpdaterConfig {
  std::string endpoint;
  std::string pubkey;
  std::optional<std::string> override_endpoint;
};

// The configuration text compiled into this program.
extern const std::string_view kCompiledUpdaterConfig;

// The message start-up stops with when the compiled text does not read.
inline constexpr const char* kUpdaterConfigInvalid = "the compiled updater configuration is valid";

// Reads a configuration text: a JSON object with the strings `endpoint` and
// `pubkey` and an optional string `override`, keys in any order. Unknown keys
// are ignored; a key given twice, a missing key or a value of another type is
// an error.
Result<UpdaterConfig> parse_updater_config(std::string_view text);

// parse_updater_config over the compiled text.
Result<UpdaterConfig> load_updater_config();

}  // namespace dicewick::updates
