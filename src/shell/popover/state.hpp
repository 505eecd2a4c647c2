#pragma once
#include <mutex>
#include <optional>

#include "platform/clock.hpp"

namespace dicewick::shell::popover {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// Where the tray icon is: unknown until a left-button release on it.
using TrayAnchor = std::optional<Rect>;

// The last successful placement, physical pixels except `requested`.
struct Placement {
  Rect tray;
  Rect monitor;
  Rect work_area;
  double scale = 1.0;
  double requested_width = 0, requested_height = 0;  // logical pixels
  Rect window;                                       // clamped, before rounding
};

// What the last left-button press on the tray icon recorded.
enum class TrayPress { None, NotVisible, Visible };

struct PopoverState {
  std::mutex mutex;
  TrayAnchor anchor;
  std::optional<platform::Instant> hidden_at;
  std::optional<platform::Instant> shown_at;
  std::optional<Placement> placement;
  double requested_width = 414.0;
  double requested_height = 480.0;
  TrayPress press = TrayPress::None;
};

}  // namespace dicewick::shell::popover
