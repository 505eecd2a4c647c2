#pragma once
// Converting doubles to pixel integers. A double outside the target range
// cast straight to an integer is undefined behaviour, so every conversion
// here checks the range first: values beyond it saturate, NaN becomes 0.
#include <cstdint>

namespace dicewick {

// Half away from zero (2.5 -> 3, -2.5 -> -3).
std::int32_t round_to_i32(double value);
std::uint32_t round_to_u32(double value);

// Toward zero (-1.7 -> -1).
std::int32_t truncate_to_i32(double value);

}  // namespace dicewick
