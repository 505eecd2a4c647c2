#pragma once
// A notification area that records the menu and icon it was asked to make
// and lets tests click menu items and send icon events.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray.hpp"

namespace dicewick::platform::fake {

class FakeTray final : public Tray {
 public:
  Status create_menu(const std::vector<TrayMenuItem>& items) override;
  Status create_icon(TrayIconOptions icon_options) override;
  Result<std::optional<TrayRect>> icon_rect(const std::string& id) override;

  // Failure injection: the next and every later call fails with the text.
  std::optional<std::string> menu_failure;
  std::optional<std::string> icon_failure;
  std::optional<std::string> rect_failure;
  // What icon_rect answers per icon id (none when absent).
  std::map<std::string, TrayRect> rects;

  // "menu" and "icon <id>" in the order they were made.
  std::vector<std::string> calls;
  std::vector<TrayMenuItem> menu;
  std::vector<TrayIconOptions> icons;

  // A click on the menu item `id` of icon `icon_id`; false when there is no
  // such icon or it has no menu handler.
  bool click_menu(const std::string& item_id, const std::string& icon_id = "dicewick");
  // An event on the icon; false when there is no such icon or handler.
  bool send_event(const TrayEvent& event, const std::string& icon_id = "dicewick");

 private:
  TrayIconOptions* find(const std::string& icon_id);
};

}  // namespace dicewick::platform::fake
