#pragma once
#include <functional>

#include "runtime/app.hpp"

namespace dicewick::runtime {

// Ends the process at once with `code` (clean-up handlers run first).
void end_process(int code);

// Asks the loop to end with exit code 0. When the loop is already gone and
// the request cannot be delivered, ends the process with 0 through `end`.
void quit_application(App& app, const std::function<void(int)>& end = end_process);

// The end of the program, before anything is torn down: posts, checks and
// downloads under way fail at once, and the commands still running on the
// loop's pool are waited for (they end as soon as their network call has);
// commands queued behind them never start.
void end_background_work(App& app);

}  // namespace dicewick::runtime
