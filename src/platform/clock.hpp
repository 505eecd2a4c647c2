#pragma once
#include <chrono>

namespace dicewick::platform {

using Instant = std::chrono::steady_clock::time_point;

// Monotonic time, read through an interface so tests can move it by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace dicewick::platform
