// Stand-ins for modules that have not landed yet (see hooks.hpp). Each does
// nothing: start-up runs on, with the behaviour the program has while the
// module is missing.
#include "app/hooks.hpp"

namespace dicewick::share {
// Replaced by the sharing module (state, worker "dicewick-share").
void start_sharing(App&, app::BuildEnvironment) {}
void stop_sharing_worker(App&) {}
}  // namespace dicewick::share

