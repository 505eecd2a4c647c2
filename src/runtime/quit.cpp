/*
 * Shuts the HTTPS client and the updater first, because the final wait on running commands ends
 * sooner once their network calls fail.
 */
#include "runtime/quit.hpp"

#include <cstdlib>

namespace dicewick::runtime {

void end_process(int code) { std::exit(code); }

void end_background_work(App& app) {
  app.desktop.https_client()->shut_down();
  if (auto* updater = app.desktop.updater()) updater->shut_down();
  app.tasks->close_and_wait();
}

void quit_application(App& app, const std::function<void(int)>& end) {
  if (!app.desktop.loop().request_exit(0)) end(0);
}

}  // namespace dicewick::runtime
