#pragma once
// Runs a program found on PATH with these arguments (no shell), its input
// from /dev/null and its output to /dev/null; true when it exits with 0.
#include <string>
#include <vector>

namespace dicewick::testing {

bool run_tool(const std::vector<std::string>& argv);

}  // namespace dicewick::testing
