#pragma once
// The tray icon's click handler and the popover's focus handling.
#include "platform/tray.hpp"
#include "platform/window.hpp"
#include "runtime/app.hpp"

namespace dicewick::shell::popover {

// Left button only: the press records whether the popover was open, the
// release anchors the popover at the icon and toggles it.
void on_tray_icon_event(App& app, const platform::TrayEvent& event);

// Acts on focus changes of the window labelled "popover": a popover that
// loses the focus hides itself.
void on_popover_window_event(App& app, platform::Window& window, const platform::WindowEvent& event);

}  // namespace dicewick::shell::popover
