#pragma once
// Where the popover stands and how large it is: beside the tray icon, on the
// monitor holding the icon, inside that monitor's work area, at the size the
// page asked for last. Physical pixels unless called logical.
#include <optional>
#include <vector>

#include "platform/monitors.hpp"
#include "platform/tray.hpp"
#include "runtime/app.hpp"
#include "shell/popover/state.hpp"

namespace dicewick::shell::popover {

inline constexpr const char* kTrayIconId = "dicewick";
inline constexpr const char* kPopoverSizeError = "Popover size must be a positive number.";

// The first monitor in list order whose half-open box holds the point
// (x <= px < x + width); a NaN coordinate lies on none.
const platform::Monitor* monitor_holding(const std::vector<platform::Monitor>& monitors, double x, double y);

// The icon's rectangle in physical pixels: logical parts times `scale`.
Rect physical_rect(const platform::TrayRect& rect, double scale);

// Whether the rectangle can anchor the popover: a positive size and a centre
// on one of the monitors.
bool usable_anchor(const Rect& rect, const std::vector<platform::Monitor>& monitors);

// The window rectangle beside tray rectangle `tray` in `work_area`, for the
// logical size `requested` at `scale`: clamped into the margins, not rounded.
Rect layout_window(const Rect& tray, const Rect& work_area, double scale, double requested_width,
                   double requested_height);

// Places the popover. A placement when it was placed; none when there is no
// monitor to place on (the window stays where it is); an error from the
// window layer otherwise, with nothing stored.
Result<std::optional<Placement>> place_popover(App& app);

}  // namespace dicewick::shell::popover
