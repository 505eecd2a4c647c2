#pragma once
// The real desktop: GTK 3 + WebKitGTK. make_framework_builder gives start-up
// its FrameworkBuilder; everything behind it lives in this folder, but for
// the updater service, which the entry point gives (src/updates/install/).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/context.hpp"
#include "platform/framework.hpp"
#include "platform/updater.hpp"

namespace dicewick::platform::gtk {

struct DesktopOptions {
  std::string program_path;       // argv[0]: a second start forwards it first
  std::vector<std::string> args;  // without the program path, as bytes
  std::string working_folder;
  // WebDriver automation; only a test build honours it.
  bool automation = false;
  // Under automation, still take the single-instance role and hear second starts.
  bool automation_listens = false;
  // Makes the updater service that start-up registers (production builds),
  // once this process is the first instance. The entry point gives it.
  std::function<std::unique_ptr<Updater>(const Context& context, std::string public_key)> make_updater;
};

// Reads the command line. In a test build "--automation" switches automation
// on and is taken out of the arguments; otherwise it is an argument like any.
DesktopOptions parse_options(int argc, char** argv);

std::unique_ptr<FrameworkBuilder> make_framework_builder(DesktopOptions options);

}  // namespace dicewick::platform::gtk
