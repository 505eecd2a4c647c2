#pragma once
// The program's command table: commands take the application handle.
#include "channel/command_table.hpp"
#include "runtime/app.hpp"

namespace dicewick {

using CommandTable = channel::CommandTable<App>;

}  // namespace dicewick

namespace dicewick::runtime {

// Routes one call of the page to its command (see channel::dispatch_command).
inline bool dispatch_command(App& app, const CommandTable& table, platform::Call call) {
  return channel::dispatch_command(app, app.desktop.loop(), app.tasks, table, std::move(call));
}

}  // namespace dicewick::runtime
