#pragma once
// Everything the core asks of the desktop, in one place. The GTK backend is
// the real one; tests use the in-memory fakes of platform/fake.
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/event_loop.hpp"
#include "platform/hotkeys.hpp"
#include "platform/https_client.hpp"
#include "platform/monitors.hpp"
#include "platform/secret_store.hpp"
#include "platform/services.hpp"
#include "platform/tray.hpp"
#include "platform/updater.hpp"
#include "platform/window.hpp"

namespace dicewick::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual EventLoop& loop() = 0;
  virtual const Clock& clock() = 0;
  virtual Monitors& monitors() = 0;
  virtual Tray& tray() = 0;
  virtual HotKeys& hotkeys() = 0;
  virtual Clipboard& clipboard() = 0;
  virtual Opener& opener() = 0;
  // The updater service; null when none was registered (sandbox builds).
  virtual Updater* updater() = 0;
  // The window with this label, or null ("window not found").
  virtual Window* window(std::string_view label) = 0;
  // The operating system's secret store, its secrets kept under `service`.
  virtual std::shared_ptr<SecretStore> secret_store(const std::string& service) = 0;
  // The HTTPS client; one for the process, safe from several threads.
  virtual std::shared_ptr<HttpsClient> https_client() = 0;
};

}  // namespace dicewick::platform
