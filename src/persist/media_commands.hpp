#pragma once
#include "runtime/commands.hpp"

namespace dicewick::persist {

// load_state, the settings commands and the media commands.
void register_commands(CommandTable& table);

}  // namespace dicewick::persist
