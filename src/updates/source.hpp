#pragma once
// Where the update commands get updates from. The one real source asks the
// framework's updater service at the compiled endpoint; tests give their own.
#include <chrono>
#include <optional>

#include "base/result.hpp"
#include "platform/updater.hpp"
#include "runtime/app.hpp"
#include "updates/updater_config.hpp"

namespace dicewick::updates {

inline constexpr std::chrono::seconds kCheckTimeLimit{30};

class UpdateSource {
 public:
  virtual ~UpdateSource() = default;
  // The newer version on offer, none, or an error.
  virtual Result<std::optional<platform::AvailableUpdate>> check() = 0;
  // Downloads, verifies and installs exactly this update.
  virtual Status download_and_install(const platform::AvailableUpdate& update) = 0;
};

class EndpointUpdateSource final : public UpdateSource {
 public:
  EndpointUpdateSource(App& app, UpdaterConfig config) : app_(app), config_(std::move(config)) {}
  Result<std::optional<platform::AvailableUpdate>> check() override;
  Status download_and_install(const platform::AvailableUpdate& update) override;

 private:
  App& app_;
  UpdaterConfig config_;
};

}  // namespace dicewick::updates
