#pragma once
// The notification-area icon: a GtkStatusIcon (XEmbed), the one tray icon on
// X11 that reports button presses and its own rectangle.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/tray.hpp"

namespace dicewick::platform::gtk {

class StatusIconTray final : public Tray {
 public:
  StatusIconTray();
  ~StatusIconTray() override;
  Status create_menu(const std::vector<TrayMenuItem>& items) override;
  Status create_icon(TrayIconOptions icon_options) override;
  Result<std::optional<TrayRect>> icon_rect(const std::string& id) override;

  // Runs `then` once on the main loop: when the first icon sits in the
  // notification area and has had its chance to draw, or after at most
  // `at_most_ms` (no tray running, no icon made).
  void after_docked(std::function<void()> then, unsigned at_most_ms);

  struct Icon;
  struct DockWait;

 private:
  struct Menu;
  std::unique_ptr<Menu> pending_menu_;
  std::map<std::string, std::unique_ptr<Icon>> icons_;
  std::unique_ptr<DockWait> dock_wait_;
};

}  // namespace dicewick::platform::gtk
