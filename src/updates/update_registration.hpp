#pragma once
// Creates and registers the updates state: with an update source at the
// compiled endpoint in a production build, without one in a sandbox build.
#include <memory>

#include "app/app.hpp"
#include "shell/updater_config.hpp"
#include "updates/update_source.hpp"

namespace dicewick::updates {

// The real source: libcurl to the configured endpoint, replacing the
// running program's file.
std::shared_ptr<UpdateSource> make_endpoint_source(shell::updates::UpdaterConfig config);

void register_update_state(App& app, bool production, shell::updates::UpdaterConfig config);

}  // namespace dicewick::updates
