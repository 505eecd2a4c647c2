/*
 * Builds the tray menu and icon and routes their events: menu clicks come back by item id to
 * on_tray_menu_event, which opens the popover, switches its view or quits, while events on the
 * icon itself go straight to the popover.
 */
#include "app/tray_menu.hpp"

#include "runtime/quit.hpp"
#include "shell/popover/events.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::app {

std::vector<platform::TrayMenuItem> tray_menu_items() {
  // These ids must match the ones compared in on_tray_menu_event; an unmatched item would do
  // nothing when clicked.
  return {
      {"open", "Open"},
      {"settings", "Settings"},
      {"diagnostics", "Diagnostics"},
      {"quit", "Quit"},
  };
}

platform::TrayIconOptions tray_icon_spec(App& app, std::vector<std::uint8_t> png) {
  platform::TrayIconOptions icon_options;
  icon_options.id = kTrayIconId;
  icon_options.png = std::move(png);
  icon_options.tooltip = kTrayTooltip;
  icon_options.menu = tray_menu_items();
  icon_options.menu_on_left_click = false;
  // Both handlers keep a reference to `app`, so it must outlive the icon.
  icon_options.on_menu = [&app](const std::string& item_id) { on_tray_menu_event(app, item_id); };
  icon_options.on_event = [&app](const platform::TrayEvent& event) { shell::popover::on_tray_icon_event(app, event); };
  return icon_options;
}

void on_tray_menu_event(App& app, std::string_view item_id) {
  if (item_id == "open") {
    (void)shell::popover::show_popover_window(app);
  } else if (item_id == "settings") {
    shell::popover::navigate_to_view(app, "settings");
  } else if (item_id == "diagnostics") {
    shell::popover::navigate_to_view(app, "diagnostics");
  } else if (item_id == "quit") {
    runtime::quit_application(app);
  }
}

}  // namespace dicewick::app
