#pragma once
// The four update commands: whether a check is due, check, install, restart.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "runtime/app.hpp"
#include "runtime/commands.hpp"

namespace dicewick::updates {

inline constexpr std::uint64_t kCheckInterval = 86400;
inline constexpr const char* kNoUpdateInstalled = "no_update_installed";

bool update_check_due(App& app);
// {"kind":"available","version":V}, {"kind":"up_to_date"}, {"kind":"failed"} or {"kind":"not_supported"}.
std::string check_for_update(App& app);
// "installed" or "failed".
std::string install_update(App& app);
Status restart_for_update(App& app);

void register_commands(CommandTable& table);

}  // namespace dicewick::updates
