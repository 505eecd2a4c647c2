#pragma once
#include "dispatch/command_table.hpp"

namespace dicewick::persist {

// load_state, the settings commands and the media commands.
void register_commands(dispatch::CommandTable& table);

}  // namespace dicewick::persist
