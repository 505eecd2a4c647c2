#pragma once
#include <string>
#include <vector>

#include "runtime/app.hpp"

namespace dicewick::app {

// A later start of the program handed over its arguments (program path
// first) and working folder. Words naming a request go to the link handling;
// otherwise the popover is shown.
void on_second_instance(App& app, const std::vector<std::string>& args, const std::string& working_folder);

}  // namespace dicewick::app
