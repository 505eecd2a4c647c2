#include "dispatch/commands.hpp"

namespace dicewick::dispatch {

// One line per module, each `<module>::register_commands(table);`, with the
// module's header included above. A command not listed answers
// "Command <name> not found".
CommandTable build_command_table() {
  CommandTable table;
  return table;
}

}  // namespace dicewick::dispatch
