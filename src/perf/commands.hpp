#pragma once
#include <atomic>
#include <functional>
#include <string_view>

#include "runtime/commands.hpp"

namespace dicewick::perf {

// Writes "PERF <text>\n" to standard output in one go. A closed or broken
// output never stops the program.
void print_perf_line(std::string_view text);

// What perf_report does with a report: answers it, and while performance
// mode is on prints the first report's line (or "refused") and ends the
// program. Later reports are answered but print nothing and end nothing.
struct ReportEffects {
  bool enabled = false;
  std::atomic<bool>* printed = nullptr;
  std::function<void(platform::Answer)> respond;
  std::function<void(std::string_view)> print;
  std::function<void()> end;
};
void handle_perf_report(std::string_view report, const ReportEffects& effects);

// perf_mode and perf_report.
void register_commands(CommandTable& table);

}  // namespace dicewick::perf
