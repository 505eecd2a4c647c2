#pragma once
// The performance report the page sends at the end of its benchmark run.
#include <string_view>

namespace dicewick::perf {

inline constexpr const char* kReportRefused = "the performance report is not in the documented format";

// True when `report` (at most 200 code points, no control character) is a
// failure report ("failed: " and more) or a JSON array of exactly two
// samples, 1d20 then 100d6, each {"expression", "runs", "p50", "p95", "max"}
// (or those five values as an array), runs a positive whole number, times
// finite and not negative, no key repeated.
bool report_is_valid(std::string_view report);

}  // namespace dicewick::perf
