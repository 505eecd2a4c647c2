#pragma once
// The framework's updater service: reads the update server's manifest,
// downloads a newer version's package, checks its signature, installs it,
// and starts the installed program again. Registered only in production
// builds (Desktop::updater() is null otherwise). The real one is
// PosixUpdater in updates/install/updater.hpp, made by the entry point
// (updates/install/system_updater.hpp); tests use updates/fake/fake_updater.hpp.
#include <chrono>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace dicewick::platform {

// The loop ends with this code to restart into an installed update.
inline constexpr int kRestartExitCode = 85;

struct UpdateRequest {
  std::string endpoint;    // the manifest's https address
  std::string public_key;  // minisign public-key file, one base64 text
  std::chrono::milliseconds time_limit{30000};
};

// The updater's description of an update that a check found.
struct AvailableUpdate {
  std::string version;
  std::string url;
  std::string signature;   // minisign signature file, base64
  std::string public_key;  // the key of the check that found it
  bool operator==(const AvailableUpdate&) const = default;
};

class Updater {
 public:
  virtual ~Updater() = default;
  // A version newer than the running one on offer, none, or an error.
  // Blocking; called from a pool thread.
  virtual Result<std::optional<AvailableUpdate>> check(const UpdateRequest& request) = 0;
  // Downloads, verifies and installs exactly this update. Blocking.
  virtual Status download_and_install(const AvailableUpdate& update) = 0;
  // Starts the installed program in place of this process, with the same
  // arguments, at once. Returns only when that failed.
  virtual Status restart_now() = 0;
  // For the end of the program: checks and downloads under way fail at once,
  // and so do later ones. An install that has its package is not cut short:
  // replacing the program file is one rename. From any thread.
  virtual void shut_down() = 0;
};

}  // namespace dicewick::platform
