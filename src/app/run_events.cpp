/*
 * Links the event loop's end to the sharing worker's stop.
 */
#include "app/run_events.hpp"

#include "share/start.hpp"

namespace dicewick::app {

void on_run_event(App& app, platform::RunEvent event) {
  if (event == platform::RunEvent::Exit) share::stop_sharing_worker(app);
}

}  // namespace dicewick::app
