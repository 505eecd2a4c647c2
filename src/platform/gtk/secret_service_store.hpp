#pragma once
// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) over
// D-Bus, through libsecret. Each secret is one item in the default
// collection with the attributes "service" (the store's service name) and
// "key". There is no other place: without a running Secret Service every
// call fails, and nothing is written anywhere else. A Secret Service that
// has not answered a call within kAnswerLimit counts as not running.
#include <chrono>
#include <string>

#include "platform/secret_store.hpp"

namespace dicewick::platform::gtk {

class SecretServiceStore final : public SecretStore {
 public:
  static constexpr std::chrono::milliseconds kAnswerLimit{2000};

  explicit SecretServiceStore(std::string service) : service_(std::move(service)) {}

  Result<std::optional<std::string>> get_secret(std::string_view key) override;
  Status set_secret(std::string_view key, std::string_view text) override;
  Status delete_secret(std::string_view key) override;

  const std::string& service() const { return service_; }

 private:
  std::string service_;
};

}  // namespace dicewick::platform::gtk
