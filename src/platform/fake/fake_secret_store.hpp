#pragma once
// A secret store in memory; it can be made to fail, counts its reads, and
// can be held: every call then waits until released, as with a keyring that
// stopped answering.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/fake/fake_gate.hpp"
#include "platform/secret_store.hpp"

namespace dicewick::platform::fake {

class FakeSecretStore final : public SecretStore {
 public:
  Result<std::optional<std::string>> get_secret(std::string_view key) override {
    ++reads;
    gate.pass();
    std::lock_guard lock(mutex_);
    if (failing) return make_error("store failed");
    const auto found = secrets_.find(std::string(key));
    if (found == secrets_.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  Status set_secret(std::string_view key, std::string_view text) override {
    gate.pass();
    std::lock_guard lock(mutex_);
    if (failing) return make_error("store failed");
    secrets_[std::string(key)] = std::string(text);
    return {};
  }
  Status delete_secret(std::string_view key) override {
    gate.pass();
    std::lock_guard lock(mutex_);
    if (failing) return make_error("store failed");
    secrets_.erase(std::string(key));
    return {};
  }

  // Looks past the failing switch and does not raise reads, so a test's own check leaves the count
  // alone.
  std::optional<std::string> stored(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = secrets_.find(key);
    return found == secrets_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }

  std::atomic<bool> failing{false};
  std::atomic<int> reads{0};
  Gate gate;  // every call passes it

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> secrets_;
};

}  // namespace dicewick::platform::fake
