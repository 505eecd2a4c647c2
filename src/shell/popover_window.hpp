#pragma once
// Showing and hiding the popover: the two operations every other module uses.
#include <string_view>

#include "app/app.hpp"

namespace dicewick::shell::popover {

Status show_popover_window(App& app);
Status hide_popover_window(App& app);
// Shows the popover, then sends the page to `view`.
void navigate_to_view(App& app, std::string_view view);

}  // namespace dicewick::shell::popover
