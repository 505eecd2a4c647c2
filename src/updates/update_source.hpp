#pragma once
// Where the update commands get updates from. The one real source asks the
// updater at the compiled endpoint; tests give their own.
#include <memory>
#include <optional>

#include "core/result.hpp"
#include "shell/updater_config.hpp"
#include "updates/update_manifest.hpp"
#include "updates/updater.hpp"

namespace dicewick::updates {

inline constexpr std::chrono::seconds kCheckTimeLimit{30};

class UpdateSource {
 public:
  virtual ~UpdateSource() = default;
  // The newer version on offer, none, or an error.
  virtual Result<std::optional<Update>> check() = 0;
  // Downloads, verifies and installs exactly this update.
  virtual Status download_and_install(const Update& update) = 0;
};

class EndpointUpdateSource final : public UpdateSource {
 public:
  EndpointUpdateSource(std::shared_ptr<Updater> updater, shell::updates::UpdaterConfig config)
      : updater_(std::move(updater)), config_(std::move(config)) {}
  Result<std::optional<Update>> check() override { return updater_->check(config_.endpoint, kCheckTimeLimit); }
  Status download_and_install(const Update& update) override { return updater_->download_and_install(update); }

 private:
  std::shared_ptr<Updater> updater_;
  shell::updates::UpdaterConfig config_;
};

}  // namespace dicewick::updates
