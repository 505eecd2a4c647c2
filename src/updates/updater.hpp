#pragma once
// The updater on Linux: reads the manifest at an https endpoint, offers only
// a newer version, and installs a package only when its minisign signature
// verifies against the public key and names the offered version. The
// package is the new program file; it replaces the running one in place.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/update_transport.hpp"
#include "updates/update_manifest.hpp"

namespace dicewick::updates {

struct UpdaterOptions {
  std::string running_version;
  // The file an install replaces: the running program's own.
  std::string program_path;
  std::string platform{kPlatformKey};
  std::uint64_t manifest_max_bytes = 64 * 1024;
  platform::TransferLimits package_limits{std::chrono::seconds(120), 256ull * 1024 * 1024};
};

class Updater {
 public:
  // `public_key` is the minisign public-key file as one base64 text.
  Updater(std::shared_ptr<platform::UpdateTransport> transport, std::string public_key, UpdaterOptions options);

  // The update the endpoint offers, none, or an error (an endpoint that is
  // not https, the network, the time limit, a manifest that does not read).
  Result<std::optional<Update>> check(const std::string& endpoint, std::chrono::milliseconds time_limit);

  // Downloads the package once into a file beside the program, verifies
  // exactly those bytes and only then moves them over the program file.
  // Any failure leaves the program file as it was.
  Status download_and_install(const Update& update);

  const std::string& program_path() const { return options_.program_path; }

 private:
  std::shared_ptr<platform::UpdateTransport> transport_;
  std::string public_key_;
  UpdaterOptions options_;
};

}  // namespace dicewick::updates
