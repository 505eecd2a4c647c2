#pragma once
#include <functional>

#include "runtime/app.hpp"

namespace dicewick::runtime {

// Ends the process at once with `code` (clean-up handlers run first).
void end_process(int code);

// Asks the loop to end with exit code 0. When the loop is already gone and
// the request cannot be delivered, ends the process with 0 through `end`.
void quit_application(App& app, const std::function<void(int)>& end = end_process);

}  // namespace dicewick::runtime
