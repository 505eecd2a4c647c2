#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace dicewick::platform {

// A monitor in physical pixels, as the window layer describes it.
struct Monitor {
  std::optional<std::string> name;
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  std::int32_t work_x = 0, work_y = 0;
  std::uint32_t work_width = 0, work_height = 0;
  double scale = 1.0;
};

class Monitors {
 public:
  virtual ~Monitors() = default;
  virtual Result<std::vector<Monitor>> list() = 0;
  virtual Result<std::optional<Monitor>> primary() = 0;
  // The monitor holding the point, or none (no nearest-monitor fallback).
  virtual Result<std::optional<Monitor>> at_point(std::int32_t x, std::int32_t y) = 0;
};

}  // namespace dicewick::platform
