// The process entry: the GTK desktop's framework builder handed to start-up.
// A loop that ended with the restart code (an update was installed) starts
// the program file again, in this process, with the same arguments.
#include <cstdio>

#include "app/run.hpp"
#include "platform/gtk/gtk_desktop.hpp"
#include "platform/updater.hpp"
#include "updates/install/restart.hpp"
#include "updates/install/system_updater.hpp"

int main(int argc, char** argv) {
  dicewick::updates::remember_program_start(argc, argv);
  int code = 0;
  {
    auto options = dicewick::platform::gtk::parse_options(argc, argv);
    options.make_updater = dicewick::updates::make_system_updater;
    auto args = options.args;
    auto builder = dicewick::platform::gtk::make_framework_builder(std::move(options));
    code = dicewick::run(*builder, args);
  }
  if (code != dicewick::platform::kRestartExitCode) return code;
  const auto restarted = dicewick::updates::restart_program();
  std::fprintf(stderr, "%s\n", restarted.error().message.c_str());
  return 1;
}
