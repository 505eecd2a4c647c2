#pragma once
// The real desktop: GTK 3 + WebKitGTK. make_framework_builder gives start-up
// its FrameworkBuilder; everything behind it lives in this folder.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework.hpp"

namespace dicewick::platform::gtk {

struct DesktopOptions {
  std::string program_path;       // argv[0]: a second start forwards it first
  std::vector<std::string> args;  // without the program path, as bytes
  std::string working_folder;
  // WebDriver automation; only a test build honours it.
  bool automation = false;
  // Under automation, still take the single-instance role and hear second starts.
  bool automation_listens = false;
};

// Reads the command line. In a test build "--automation" switches automation
// on and is taken out of the arguments; otherwise it is an argument like any.
DesktopOptions parse_options(int argc, char** argv);

std::unique_ptr<FrameworkBuilder> make_framework_builder(DesktopOptions options);

}  // namespace dicewick::platform::gtk
