/*
 * Connects the update commands to the desktop's updater service, which is looked up anew on each
 * call and may be absent.
 */
#include "updates/state.hpp"

#include <chrono>

namespace dicewick::updates {

std::uint64_t wall_clock_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which becomes 0 instead of wrapping to a huge
  // unsigned number.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

Result<std::optional<platform::AvailableUpdate>> EndpointUpdateSource::check() {
  platform::Updater* updater = app_.desktop.updater();
  if (!updater) return make_error("no updater service");
  return updater->check(platform::UpdateRequest{config_.endpoint, config_.pubkey, kCheckTimeLimit});
}

Status EndpointUpdateSource::download_and_install(const platform::AvailableUpdate& update) {
  platform::Updater* updater = app_.desktop.updater();
  if (!updater) return make_error("no updater service");
  return updater->download_and_install(update);
}

void register_update_state(App& app, bool production, UpdaterConfig config) {
  auto state = std::make_shared<UpdateState>();
  // The source keeps a reference to app, so app must outlive it. Outside production this source is
  // not installed and config goes unused.
  if (production) state->source = std::make_shared<EndpointUpdateSource>(app, std::move(config));
  app.states.manage(state, "UpdateState");
}

}  // namespace dicewick::updates
