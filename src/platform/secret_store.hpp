#pragma once
// The operating system's store of secrets: one text per key. Failures carry
// no text meant for the user; callers turn them into their own codes. Every
// call may wait on another process (the real store gives up after about two
// seconds), so none is made on the main thread.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dicewick::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Nothing stored under the key gives an empty optional.
  virtual Result<std::optional<std::string>> get_secret(std::string_view key) = 0;
  // Creates or replaces.
  virtual Status set_secret(std::string_view key, std::string_view text) = 0;
  // Succeeds also when nothing was stored.
  virtual Status delete_secret(std::string_view key) = 0;
};

}  // namespace dicewick::platform
