#pragma once
// The page's sharing commands: discord_status, save_discord_webhook,
// remove_discord_webhook, set_sharing, save_discord_name (main thread),
// send_discord_test and share_roll (tasks).
#include "runtime/commands.hpp"

namespace dicewick::share {

void register_commands(CommandTable& table);

}  // namespace dicewick::share
