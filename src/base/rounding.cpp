#include "base/rounding.hpp"

#include <cmath>
#include <limits>

namespace dicewick {

namespace {

// `whole` is already an integral double (or infinite or NaN).
template <class Int>
Int saturate(double whole) {
  if (std::isnan(whole)) return 0;
  constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
  if (whole <= low) return std::numeric_limits<Int>::min();
  if (whole >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(whole);
}

}  // namespace

// std::round rounds halves away from zero; std::trunc rounds toward zero.
std::int32_t round_to_i32(double value) { return saturate<std::int32_t>(std::round(value)); }
std::uint32_t round_to_u32(double value) { return saturate<std::uint32_t>(std::round(value)); }
std::int32_t truncate_to_i32(double value) { return saturate<std::int32_t>(std::trunc(value)); }

}  // namespace dicewick
