#pragma once
// The page's sharing commands: save_discord_name (main thread), and the ones
// that reach the secret store or the network, as tasks: discord_status,
// save_discord_webhook, remove_discord_webhook, set_sharing,
// send_discord_test and share_roll.
#include "runtime/commands.hpp"

namespace dicewick::share {

void register_commands(CommandTable& table);

}  // namespace dicewick::share
