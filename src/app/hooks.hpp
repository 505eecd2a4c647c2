#pragma once
// Calls from start-up into modules that have not landed yet. Each is declared
// under the name and in the namespace its module will give it; hooks.cpp
// holds the stand-in bodies, which do nothing (or report "nothing there").
// When a module lands, it defines the function itself: delete its stand-in
// from hooks.cpp and move the declaration to the module's own header.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/build_environment.hpp"
#include "links/link_request.hpp"
#include "links/links_state.hpp"
#include "persist/records_fwd.hpp"
#include "runtime/app.hpp"
#include "shell/shortcut/state.hpp"
#include "shell/updates/updater_config.hpp"

// Sharing to Discord: creates the secret store, reads the stored display
// name, creates the poster and registers `Sharing` with its worker.
namespace dicewick::share {
void start_sharing(App& app, app::BuildEnvironment environment);
// Tells the sharing worker to stop, when `Sharing` is registered; does not
// join it.
void stop_sharing_worker(App& app);
}  // namespace dicewick::share


