#pragma once
#include "runtime/commands.hpp"

namespace dicewick::app {

// The program's commands, the one list of them: every module adds its own,
// and the commands that span modules are added from here.
CommandTable build_command_table();

// Commands that span modules: the settings and favourites saves (stored
// files, links, shortcuts) and load_state (stored files and shortcuts).
void register_settings_commands(CommandTable& table);
void register_state_commands(CommandTable& table);
// get_diagnostics: placement, monitors, the main shortcut and the last link.
void register_diagnostics_commands(CommandTable& table);

}  // namespace dicewick::app
