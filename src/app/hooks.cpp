// Stand-ins for modules that have not landed yet (see hooks.hpp). Each does
// nothing: start-up runs on, with the behaviour the program has while the
// module is missing.
#include "app/hooks.hpp"

namespace dicewick::shell::updates {
// Replaced by the updates module; until then no `UpdateState` exists and the
// configuration is released.
void register_update_state(App&, app::BuildEnvironment, UpdaterConfig) {}
}  // namespace dicewick::shell::updates

