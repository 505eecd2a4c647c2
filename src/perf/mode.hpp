#pragma once

namespace dicewick::perf {

// Performance mode is on only when DICEWICK_PERF is exactly "1"; read once.
bool perf_enabled();

}  // namespace dicewick::perf
