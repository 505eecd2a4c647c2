#pragma once
// The page's popover commands: set_popover_size and hide_popover.
#include "runtime/app.hpp"
#include "runtime/commands.hpp"

namespace dicewick::shell::popover {

// Stores the page's logical size and places the popover at it. The answer is
// {"width":…,"height":…} in logical pixels, as the window really got them.
Result<std::string> set_popover_size(App& app, double width, double height);

void register_commands(CommandTable& table);

}  // namespace dicewick::shell::popover
