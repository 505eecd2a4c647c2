/*
 * Fills the command table by handing it to the state, settings and media registrars in turn.
 */
#include "persist/commands.hpp"

#include "persist/command_helpers.hpp"

namespace dicewick::persist {

void register_commands(dispatch::CommandTable& table) {
  detail::register_state_commands(table);
  detail::register_settings_commands(table);
  detail::register_media_commands(table);
}

}  // namespace dicewick::persist
