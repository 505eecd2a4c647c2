#include "shell/popover_window.hpp"

#include "core/json.hpp"

namespace dicewick::shell::popover {

// Shows the window where it stands; placement beside the tray icon comes
// with the popover placement module.
Status show_popover_window(App& app) {
  auto window = app.popover();
  if (!window) return window.error();
  if (auto shown = window.value()->show(); !shown) return shown;
  (void)window.value()->emit("popover-visibility", "true");
  return window.value()->focus();
}

Status hide_popover_window(App& app) {
  auto window = app.popover();
  if (!window) return window.error();
  if (auto hidden = window.value()->hide(); !hidden) return hidden;
  (void)window.value()->emit("popover-visibility", "false");
  return {};
}

void navigate_to_view(App& app, std::string_view view) {
  (void)show_popover_window(app);
  if (auto window = app.popover()) (void)window.value()->emit("navigate", to_compact(Json(std::string(view))));
}

}  // namespace dicewick::shell::popover
