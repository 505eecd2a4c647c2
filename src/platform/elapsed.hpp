#pragma once
// Time passed between two monotonic instants. A clock that reads earlier
// than `then` (it went back) counts as no time passed.
#include <chrono>
#include <cstdint>

#include "platform/clock.hpp"

namespace dicewick::platform {

inline Instant::duration elapsed(Instant then, Instant now) {
  return now > then ? now - then : Instant::duration::zero();
}

inline std::int64_t whole_ms_since(Instant then, Instant now) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed(then, now)).count();
}

inline std::int64_t whole_seconds_since(Instant then, Instant now) {
  return std::chrono::duration_cast<std::chrono::seconds>(elapsed(then, now)).count();
}

}  // namespace dicewick::platform
