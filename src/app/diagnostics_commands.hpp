#pragma once
// get_diagnostics (registered by register_diagnostics_commands, app/commands.hpp): how the popover was last placed, the
// monitors as the window layer lists them now, the main shortcut's state and the last roll link that was not
// understood, for the diagnostics panel.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/app.hpp"
#include "shell/popover/state.hpp"
#include "shell/shortcut/shortcut.hpp"

namespace dicewick::app {

inline constexpr const char* kDiagnosticsPlatform = "linux";

using Rect = shell::popover::Rect;

struct MonitorInfo {
  std::optional<std::string> name;
  Rect bounds;
  Rect work_area;
  double scale = 1.0;
};

struct LastLink {
  std::string reason;
  std::size_t length = 0;
};

// Everything in physical pixels but `requested` (logical).
struct Diagnostics {
  std::string platform = kDiagnosticsPlatform;
  std::string app_version;
  std::optional<Rect> tray;
  std::optional<Rect> monitor;
  std::optional<Rect> work_area;
  std::optional<double> scale;
  double requested_width = 0, requested_height = 0;
  std::optional<Rect> placement;  // the window, clamped, before rounding
  std::vector<MonitorInfo> monitors;
  shell::shortcut::ShortcutStatus shortcut;
  std::optional<LastLink> last_link;
};

// Fails only with the monitor list's error.
Result<Diagnostics> gather_diagnostics(App& app);

// Compact JSON in a fixed key order; numbers as doubles ("414.0"), the
// link's length as an integer, non-finite numbers as null.
std::string diagnostics_json(const Diagnostics& diagnostics);

}  // namespace dicewick::app
