#pragma once
// The updates state: the version the last check found, the update source
// (production builds only) and whether an update has been installed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/app.hpp"
#include "updates/source.hpp"
#include "updates/updater_config.hpp"

namespace dicewick::updates {

// Whole seconds since 1970-01-01 UTC from the system clock; 0 before 1970.
std::uint64_t wall_clock_seconds();

struct UpdateState {
  std::mutex mutex;  // guards latest_version only
  std::optional<std::string> latest_version;
  std::shared_ptr<UpdateSource> source;  // none in a sandbox build
  std::atomic<bool> installed{false};
  // Held for the whole of an install: a second one meanwhile answers "failed".
  std::mutex install;
  std::function<std::uint64_t()> now_seconds = wall_clock_seconds;
};

// Registers `UpdateState`; only a production build gets an update source,
// at the configured endpoint. A sandbox build releases the configuration.
void register_update_state(App& app, bool production, UpdaterConfig config);

}  // namespace dicewick::updates
