#pragma once
// A fixed set of monitors, with injectable failures.
#include <optional>
#include <string>
#include <vector>

#include "platform/monitors.hpp"

namespace dicewick::platform::fake {

class FakeMonitors final : public Monitors {
 public:
  Result<std::vector<Monitor>> list() override;
  Result<std::optional<Monitor>> primary() override;
  Result<std::optional<Monitor>> at_point(std::int32_t x, std::int32_t y) override;

  std::vector<Monitor> monitors;
  std::optional<std::size_t> primary_index;    // none: no primary monitor
  std::optional<std::string> failure;          // every call fails with it
  std::optional<std::string> primary_failure;  // only primary() fails with it
};

// A 1920 x 1080 monitor at (x, y) with a 40-pixel panel at the bottom.
Monitor make_monitor(std::int32_t x = 0, std::int32_t y = 0, double scale = 1.0);

}  // namespace dicewick::platform::fake
