#pragma once
// A clock that moves only when the test moves it; safe to read from another
// thread (the sharing worker) while the test moves it.
#include <atomic>
#include <chrono>

#include "platform/clock.hpp"

namespace dicewick::platform::fake {

class FakeClock final : public Clock {
 public:
  Instant now() const override { return now_.load(); }
  // A negative step sets the clock back.
  void advance(std::chrono::nanoseconds by) { now_ = now_.load() + by; }

 private:
  std::atomic<Instant> now_{Instant{} + std::chrono::hours(1)};  // well clear of the epoch
};

}  // namespace dicewick::platform::fake
