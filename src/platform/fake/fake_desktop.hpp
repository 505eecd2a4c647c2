#pragma once
// The whole desktop in memory: a hand-driven loop on a fake clock, monitors,
// tray, hot keys, clipboard, opener and windows by label.
#include <map>
#include <memory>
#include <string>

#include "platform/desktop.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_event_loop.hpp"
#include "platform/fake/fake_hotkeys.hpp"
#include "platform/fake/fake_https_client.hpp"
#include "platform/fake/fake_monitors.hpp"
#include "platform/fake/fake_secret_store.hpp"
#include "platform/fake/fake_services.hpp"
#include "platform/fake/fake_tray.hpp"
#include "platform/fake/fake_window.hpp"

namespace dicewick::platform::fake {

class FakeDesktop final : public Desktop {
 public:
  FakeDesktop() : loop_(clock_) {}

  EventLoop& loop() override { return loop_; }
  const Clock& clock() override { return clock_; }
  Monitors& monitors() override { return monitors_; }
  Tray& tray() override { return tray_; }
  HotKeys& hotkeys() override { return hotkeys_; }
  Clipboard& clipboard() override { return clipboard_; }
  Opener& opener() override { return opener_; }
  Window* window(std::string_view label) override;
  std::shared_ptr<SecretStore> secret_store(const std::string& service) override {
    secret_service = service;
    return secrets_;
  }
  std::shared_ptr<HttpsClient> https_client() override { return https_; }
  Updater* updater() override { return updater_; }
  // A test's own updater service (none by default).
  void set_updater(Updater* updater) { updater_ = updater; }

  // Creates (or returns) the window with this label, hidden.
  FakeWindow& add_window(const std::string& label);
  void remove_window(const std::string& label) { windows_.erase(label); }
  // The popover window, created on first use.
  FakeWindow& popover() { return add_window("popover"); }

  FakeClock& fake_clock() { return clock_; }
  FakeEventLoop& fake_loop() { return loop_; }
  FakeMonitors& fake_monitors() { return monitors_; }
  FakeTray& fake_tray() { return tray_; }
  FakeHotKeys& fake_hotkeys() { return hotkeys_; }
  FakeClipboard& fake_clipboard() { return clipboard_; }
  FakeOpener& fake_opener() { return opener_; }
  FakeSecretStore& fake_secrets() { return *secrets_; }
  FakeHttpsClient& fake_https() { return *https_; }
  // The service name the last secret store was asked for.
  std::string secret_service;

 private:
  FakeClock clock_;
  FakeEventLoop loop_;
  FakeMonitors monitors_;
  FakeTray tray_;
  FakeHotKeys hotkeys_;
  FakeClipboard clipboard_;
  FakeOpener opener_;
  std::shared_ptr<FakeSecretStore> secrets_ = std::make_shared<FakeSecretStore>();
  std::shared_ptr<FakeHttpsClient> https_ = std::make_shared<FakeHttpsClient>();
  std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
  Updater* updater_ = nullptr;
};

}  // namespace dicewick::platform::fake
