#pragma once
#include <string_view>

#include "dispatch/command_table.hpp"

namespace dicewick::perf {

// Writes "PERF <text>\n" to standard output in one go. A closed or broken
// output never stops the program.
void print_perf_line(std::string_view text);

// perf_mode and perf_report.
void register_commands(dispatch::CommandTable& table);

}  // namespace dicewick::perf
