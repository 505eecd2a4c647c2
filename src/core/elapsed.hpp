#pragma once
// Whole time units passed between two monotonic instants. An instant later
// than `now` counts as no time passed.
#include <chrono>
#include <cstdint>

#include "platform/clock.hpp"

namespace dicewick {

inline std::int64_t whole_ms_since(platform::Instant then, platform::Instant now) {
  if (then >= now) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count();
}

inline std::int64_t whole_seconds_since(platform::Instant then, platform::Instant now) {
  if (then >= now) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(now - then).count();
}

}  // namespace dicewick
