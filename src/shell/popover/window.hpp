#pragma once
// Showing and hiding the popover: the two operations every other module uses.
#include <string_view>

#include "runtime/app.hpp"

namespace dicewick::shell::popover {

// Places the popover beside the tray icon, shows it, tells the page and
// gives it the focus.
Status show_popover_window(App& app);
// Hides the popover and tells the page.
Status hide_popover_window(App& app);
// Shows the popover, then sends the page to `view`.
void navigate_to_view(App& app, std::string_view view);

// Whether the popover is visible or was hidden on a focus loss less than
// 250 ms ago: a click on the tray icon then means "close", not "open".
Result<bool> popover_recently_visible(App& app);

}  // namespace dicewick::shell::popover
