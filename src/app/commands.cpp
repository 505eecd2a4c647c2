#include "app/commands.hpp"

#include "app/app_commands.hpp"
#include "perf/commands.hpp"
#include "persist/media_commands.hpp"
#include "share/commands.hpp"
#include "shell/favorite_shortcuts/favorite_shortcuts.hpp"
#include "shell/pending/pending.hpp"
#include "shell/picker/guard.hpp"
#include "shell/popover/commands.hpp"
#include "shell/shortcut/shortcut.hpp"
#include "updates/commands.hpp"

namespace dicewick::app {

// One line per module, each `<module>::register_commands(table);`, with the
// module's header included above, then the commands that span modules. A
// command not listed answers "Command <name> not found".
CommandTable build_command_table() {
  CommandTable table;
  perf::register_commands(table);
  persist::register_commands(table);
  shell::popover::register_commands(table);
  shell::picker::register_commands(table);
  shell::shortcut::register_commands(table);
  shell::favorite_shortcuts::register_commands(table);
  shell::pending::register_commands(table);
  updates::register_commands(table);
  share::register_commands(table);
  register_app_commands(table);
  register_state_commands(table);
  register_settings_commands(table);
  register_diagnostics_commands(table);
  return table;
}

}  // namespace dicewick::app
