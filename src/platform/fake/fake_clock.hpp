#pragma once
// A clock that moves only when the test moves it.
#include <chrono>

#include "platform/clock.hpp"

namespace dicewick::platform::fake {

class FakeClock final : public Clock {
 public:
  Instant now() const override { return now_; }
  void advance(std::chrono::nanoseconds by) { now_ += by; }

 private:
  Instant now_ = Instant{} + std::chrono::hours(1);  // well clear of the epoch
};

}  // namespace dicewick::platform::fake
