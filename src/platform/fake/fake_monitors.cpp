/*
 * Answers monitor queries from public fields that a test fills in; the general failure is checked
 * first, so it hides a primary failure set alongside it.
 */
#include "platform/fake/fake_monitors.hpp"

namespace dicewick::platform::fake {

Result<std::vector<Monitor>> FakeMonitors::list() {
  if (failure) return make_error(*failure);
  return monitors;
}

Result<std::optional<Monitor>> FakeMonitors::primary() {
  if (failure) return make_error(*failure);
  if (primary_failure) return make_error(*primary_failure);
  // An index past the end of the list means no primary monitor, not an error.
  if (!primary_index || *primary_index >= monitors.size()) return std::optional<Monitor>{};
  return std::optional<Monitor>{monitors[*primary_index]};
}

Result<std::optional<Monitor>> FakeMonitors::at_point(std::int32_t x, std::int32_t y) {
  if (failure) return make_error(*failure);
  for (const auto& monitor : monitors) {
    // The 64-bit sums keep an edge beyond the int32 range from overflowing. Right and bottom are
    // exclusive: at x 0 and width 1920, 1919 is inside and 1920 is not.
    const auto right = static_cast<std::int64_t>(monitor.x) + monitor.width;
    const auto bottom = static_cast<std::int64_t>(monitor.y) + monitor.height;
    if (x >= monitor.x && x < right && y >= monitor.y && y < bottom) return std::optional<Monitor>{monitor};
  }
  return std::optional<Monitor>{};
}

Monitor make_monitor(std::int32_t x, std::int32_t y, double scale) {
  Monitor monitor;
  monitor.name = "fake-" + std::to_string(x) + "-" + std::to_string(y);
  monitor.x = x;
  monitor.y = y;
  monitor.width = 1920;
  monitor.height = 1080;
  monitor.work_x = x;
  monitor.work_y = y;
  monitor.work_width = 1920;
  monitor.work_height = 1040;
  monitor.scale = scale;
  return monitor;
}

}  // namespace dicewick::platform::fake
