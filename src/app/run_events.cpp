#include "app/run_events.hpp"

#include "runtime/quit.hpp"
#include "share/start.hpp"

namespace dicewick::app {

// The final exit: queued rolls are answered off and the worker is told to
// stop, then nothing that runs in the background is left using what start-up
// is about to tear down.
void on_run_event(App& app, platform::RunEvent event) {
  if (event != platform::RunEvent::Exit) return;
  share::stop_sharing_worker(app);
  runtime::end_background_work(app);
}

}  // namespace dicewick::app
