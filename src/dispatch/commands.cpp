#include "dispatch/commands.hpp"

#include "app_commands.hpp"
#include "perf_commands.hpp"
#include "persist/commands.hpp"
#include "shell/favorite_shortcuts.hpp"
#include "shell/pending.hpp"
#include "shell/picker_guard.hpp"
#include "shell/popover_commands.hpp"
#include "shell/shortcut.hpp"
#include "updates/update_commands.hpp"

namespace dicewick::dispatch {

// One line per module, each `<module>::register_commands(table);`, with the
// module's header included above. A command not listed answers
// "Command <name> not found".
CommandTable build_command_table() {
  CommandTable table;
  perf::register_commands(table);
  persist::register_commands(table);
  app_commands::register_commands(table);
  shell::popover::register_commands(table);
  shell::picker::register_commands(table);
  shell::shortcut::register_commands(table);
  shell::favorite_shortcuts::register_commands(table);
  shell::pending::register_commands(table);
  updates::register_commands(table);
  return table;
}

}  // namespace dicewick::dispatch
