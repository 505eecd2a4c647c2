#pragma once
// The updater on Linux: reads the manifest at an https endpoint, offers only
// a newer version, and installs a package only when its minisign signature
// verifies against the public key and names the offered version. The
// package is the new program file; it replaces the running one in place,
// and a restart starts that file again in this process.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "platform/updater.hpp"
#include "updates/check/update_manifest.hpp"
#include "updates/install/update_transport.hpp"

namespace dicewick::updates {

struct UpdaterOptions {
  std::string running_version;
  // The file an install replaces: the running program's own.
  std::string program_path;
  std::string platform{kPlatformKey};
  std::uint64_t manifest_max_bytes = 64 * 1024;
  TransferLimits package_limits{std::chrono::seconds(120), 256ull * 1024 * 1024};
};

class PosixUpdater final : public platform::Updater {
 public:
  // `registered_key` is the key given when the service was registered; a
  // check that names no key of its own uses it.
  PosixUpdater(std::shared_ptr<UpdateTransport> transport, std::string registered_key, UpdaterOptions options);

  // Errors: an endpoint that is not https, the network, the time limit, a
  // manifest that does not read.
  Result<std::optional<platform::AvailableUpdate>> check(const platform::UpdateRequest& request) override;

  // Downloads the package once into a file beside the program, verifies
  // exactly those bytes and only then moves them over the program file.
  // Any failure leaves the program file as it was.
  Status download_and_install(const platform::AvailableUpdate& update) override;

  Status restart_now() override;
  void shut_down() override { transport_->shut_down(); }

 private:
  std::shared_ptr<UpdateTransport> transport_;
  std::string registered_key_;
  UpdaterOptions options_;
};

}  // namespace dicewick::updates
