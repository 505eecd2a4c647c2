#pragma once
#include "platform/framework.hpp"
#include "runtime/app.hpp"

namespace dicewick::app {

// Sees every run event of the loop; acts only on the final exit, where it
// tells the sharing worker to stop and ends the background work (the network
// first, then the pool's commands). Nothing here can cancel an exit.
void on_run_event(App& app, platform::RunEvent event);

}  // namespace dicewick::app
