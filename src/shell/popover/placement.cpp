/*
 * Works out where the popover goes and moves the window there. The tray rectangle comes from the
 * remembered anchor, else from the icon, else from the primary monitor's corner; its centre
 * selects the monitor, whose work area and scale feed layout_window. Rectangles are in physical
 * pixels, while the requested size is logical until it is scaled. The result is kept in the shared
 * state once the window has accepted it.
 */
#include "shell/popover/placement.hpp"

#include <cmath>
#include <mutex>

#include "base/rounding.hpp"

namespace dicewick::shell::popover {

namespace {

Rect monitor_box(const platform::Monitor& monitor) {
  return {static_cast<double>(monitor.x), static_cast<double>(monitor.y), static_cast<double>(monitor.width),
          static_cast<double>(monitor.height)};
}

Rect work_box(const platform::Monitor& monitor) {
  return {static_cast<double>(monitor.work_x), static_cast<double>(monitor.work_y),
          static_cast<double>(monitor.work_width), static_cast<double>(monitor.work_height)};
}

double centre_x(const Rect& rect) { return rect.x + rect.width / 2; }
double centre_y(const Rect& rect) { return rect.y + rect.height / 2; }

// std::fmin and std::fmax pass over a NaN operand: a NaN bound leaves the
// other value, and a NaN size becomes 0 against the lower bound.
double clamp_size(double wanted, double room) { return std::fmax(0.0, std::fmin(wanted, room)); }

// The icon's own rectangle when it reports a usable one; the primary
// monitor's bottom-right pixel otherwise; none when there is no primary.
Result<std::optional<Rect>> tray_rect_without_anchor(platform::Desktop& desktop) {
  // A failed or missing report is no error here; it falls through to the corner below.
  auto reported = desktop.tray().icon_rect(kTrayIconId);
  if (reported && reported.value()) {
    auto primary = desktop.monitors().primary();
    if (!primary) return primary.error();
    const double scale = primary.value() ? primary.value()->scale : 1.0;
    const Rect rect = physical_rect(*reported.value(), scale);
    auto monitors = desktop.monitors().list();
    if (!monitors) return monitors.error();
    if (usable_anchor(rect, monitors.value())) return std::optional<Rect>(rect);
  }
  auto primary = desktop.monitors().primary();
  if (!primary) return primary.error();
  if (!primary.value()) return std::optional<Rect>();
  const auto& monitor = *primary.value();
  // On a 1920x1080 monitor at 0,0 this is the pixel at 1919,1079; its centre 1919.5,1079.5 still
  // lies on the monitor, so monitor_holding finds it.
  return std::optional<Rect>(Rect{static_cast<double>(monitor.x) + monitor.width - 1,
                                  static_cast<double>(monitor.y) + monitor.height - 1, 1, 1});
}

}  // namespace

// The answer points into `monitors` and is valid only as long as that vector is; where monitors
// overlap, the first listed wins.
const platform::Monitor* monitor_holding(const std::vector<platform::Monitor>& monitors, double x, double y) {
  for (const auto& monitor : monitors) {
    const Rect box = monitor_box(monitor);
    // Right and bottom edges are excluded, so a point on the border between two adjoining monitors
    // belongs to just one.
    if (box.x <= x && x < box.x + box.width && box.y <= y && y < box.y + box.height) return &monitor;
  }
  return nullptr;
}

// Position and size carry their own units, so each is scaled separately; physical values pass
// unchanged.
Rect physical_rect(const platform::TrayRect& rect, double scale) {
  const double position = rect.position_units == platform::Units::Logical ? scale : 1.0;
  const double size = rect.size_units == platform::Units::Logical ? scale : 1.0;
  return {rect.x * position, rect.y * position, rect.width * size, rect.height * size};
}

bool usable_anchor(const Rect& rect, const std::vector<platform::Monitor>& monitors) {
  return rect.width > 0 && rect.height > 0 && monitor_holding(monitors, centre_x(rect), centre_y(rect)) != nullptr;
}

// Example at scale 1: area 0,0 1920x1040, tray 1800,1040 24x40, request 400x600. The centre
// 1812,1060 is below the area, so y = 1040 - 6 - 600 = 434 and x = 1812 - 200 = 1612; the final
// limits move these to 432 and 1512.
Rect layout_window(const Rect& tray, const Rect& area, double s, double requested_width, double requested_height) {
  const double right = area.x + area.width;
  const double bottom = area.y + area.height;
  // Leaves 8 logical pixels free on both sides; an area smaller than that gives size 0, not a
  // negative one.
  const double w = clamp_size(requested_width * s, area.width - 16 * s);
  const double h = clamp_size(requested_height * s, area.height - 16 * s);
  const double cx = centre_x(tray);
  const double cy = centre_y(tray);

  double x = 0, y = 0;
  const bool inside = area.x <= cx && cx <= right && area.y <= cy && cy <= bottom;
  if (inside) {
    x = cx - w / 2;
    // A tray in the lower half gets the window above it, one in the upper half below it, with a
    // gap of 6 logical pixels.
    y = cy >= area.y + area.height * 0.5 ? tray.y - 6 * s - h : tray.y + tray.height + 6 * s;
  } else if (cy > bottom) {
    y = bottom - 6 * s - h;
    x = cx - w / 2;
  } else if (cy < area.y) {
    y = area.y + 6 * s;
    x = cx - w / 2;
  } else {
    // Reached when the tray is level with the area but left or right of it; a tray off a corner
    // was already handled as above or below.
    y = cy - h / 2;
    x = cx > right ? right - 6 * s - w : area.x + 6 * s;
  }
  // The upper bound first: in a work area too small for the window the left
  // and top edges stay 8s inside it.
  x = std::fmax(std::fmin(x, right - 8 * s - w), area.x + 8 * s);
  y = std::fmax(std::fmin(y, bottom - 8 * s - h), area.y + 8 * s);
  return {x, y, w, h};
}

Result<std::optional<Placement>> place_popover(App& app) {
  auto& state = app.states.get<PopoverState>();
  TrayAnchor anchor;
  double requested_width = 0, requested_height = 0;
  {
    // Copied out so that the mutex is free during the monitor and window calls.
    std::lock_guard lock(state.mutex);
    anchor = state.anchor;
    requested_width = state.requested_width;
    requested_height = state.requested_height;
  }

  platform::Desktop& desktop = app.desktop;
  Rect tray;
  if (anchor) {
    tray = *anchor;
  } else {
    auto found = tray_rect_without_anchor(desktop);
    if (!found) return found.error();
    if (!found.value()) return std::optional<Placement>();
    tray = *found.value();
  }

  auto monitors = desktop.monitors().list();
  if (!monitors) return monitors.error();
  const platform::Monitor* holding = monitor_holding(monitors.value(), centre_x(tray), centre_y(tray));
  // The primary monitor is asked for even when the centre was found, so its
  // failure fails every placement alike.
  auto primary = desktop.monitors().primary();
  if (!primary) return primary.error();
  if (!holding && !primary.value()) return std::optional<Placement>();
  // An anchor that lies on no monitor, for instance after one was unplugged, is laid out in the
  // primary's work area.
  const platform::Monitor& monitor = holding ? *holding : *primary.value();

  const double scale = monitor.scale;
  const Rect area = work_box(monitor);
  const Rect window_rect = layout_window(tray, area, scale, requested_width, requested_height);

  auto window = app.popover();
  if (!window) return window.error();
  const std::int32_t x = round_to_i32(window_rect.x);
  const std::int32_t y = round_to_i32(window_rect.y);
  // The position is set again after the size: a window manager may move a
  // window that grows past the screen edge.
  if (auto moved = window.value()->set_outer_position(x, y); !moved) return moved.error();
  if (auto sized = window.value()->set_size(round_to_u32(window_rect.width), round_to_u32(window_rect.height));
      !sized) {
    return sized.error();
  }
  if (auto moved = window.value()->set_outer_position(x, y); !moved) return moved.error();

  Placement placement{tray, monitor_box(monitor), area, scale, requested_width, requested_height, window_rect};
  {
    std::lock_guard lock(state.mutex);
    // Reached only after all the window calls succeeded, so a failure leaves the previous
    // placement recorded.
    state.placement = placement;
  }
  return std::optional<Placement>(placement);
}

}  // namespace dicewick::shell::popover
