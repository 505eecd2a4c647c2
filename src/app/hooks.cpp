// Stand-ins for modules that have not landed yet (see hooks.hpp). Each does
// nothing: start-up runs on, with the behaviour the program has while the
// module is missing.
#include "app/hooks.hpp"

namespace dicewick::share {
// Replaced by the sharing module (state, worker "dicewick-share").
void start_sharing(App&, app::BuildEnvironment) {}
void stop_sharing_worker(App&) {}
}  // namespace dicewick::share

namespace dicewick::shell::updates {
// Replaced by the updates module; until then no `UpdateState` exists and the
// configuration is released.
void register_update_state(App&, app::BuildEnvironment, UpdaterConfig) {}
}  // namespace dicewick::shell::updates

namespace dicewick::shell::shortcut {
// Replaced by the global shortcuts module; registers nothing.
ShortcutKind set_main_shortcut(App&, const std::string&) { return ShortcutKind::Invalid; }
}  // namespace dicewick::shell::shortcut

namespace dicewick::persist {
// Replaced by the stored state module. Until then there is nothing stored to
// load, which start-up treats like an unknown data folder: defaults.
Result<StoredState> load_stored_state(App&) { return make_error("stored state is not available"); }
}  // namespace dicewick::persist

namespace dicewick::links {
// Replaced by the roll links module; until then no words name a request.
std::optional<LinkRequest> parse_link_request(const std::vector<std::string>&) { return std::nullopt; }
void handle_link_request(App&, LinkRequest, std::size_t) {}
std::optional<LinkOutcome> evaluate_link_request(App&, Links&, const LinkRequest&, std::size_t, platform::Instant) {
  return std::nullopt;
}
void apply_link_outcome(App&, LinkOutcome) {}
}  // namespace dicewick::links
