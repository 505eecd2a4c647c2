#pragma once
#include "dispatch/command_table.hpp"

namespace dicewick::dispatch {

// The program's commands: every module adds its own.
CommandTable build_command_table();

}  // namespace dicewick::dispatch
