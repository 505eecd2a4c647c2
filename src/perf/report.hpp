#pragma once
// The performance report the page sends at the end of its benchmark run.
#include <string_view>

namespace dicewick::perf {

inline constexpr const char* kReportRefused = "the performance report is not in the documented format";

// True when `report` is a failure report ("failed: " and more) or exactly the
// two samples for 1d20 and 100d6 in the documented form.
bool report_is_valid(std::string_view report);

}  // namespace dicewick::perf
