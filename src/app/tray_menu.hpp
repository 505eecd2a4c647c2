#pragma once
// The tray icon and its right-click menu.
#include <string_view>
#include <vector>

#include "platform/tray.hpp"
#include "runtime/app.hpp"

namespace dicewick::app {

inline constexpr const char* kTrayIconId = "dicewick";
inline constexpr const char* kTrayTooltip = "Dicewick";

// open, settings, diagnostics, quit: a flat menu of plain items.
std::vector<platform::TrayMenuItem> tray_menu_items();

// The icon with its image, tooltip, menu and handlers bound to `app`.
platform::TrayIconOptions tray_icon_spec(App& app, std::vector<std::uint8_t> png);

// A click on a menu item. Ids are compared exactly; other ids are ignored.
void on_tray_menu_event(App& app, std::string_view item_id);

}  // namespace dicewick::app
