/*
 * Keeps the menu and icons a caller creates, then plays the user by finding an icon by id and
 * calling the handlers stored with it. A creation that fails leaves the lists unchanged, so calls
 * holds successes only.
 */
#include "platform/fake/fake_tray.hpp"

namespace dicewick::platform::fake {

Status FakeTray::create_menu(const std::vector<TrayMenuItem>& items) {
  if (menu_failure) return make_error(*menu_failure);
  calls.push_back("menu");
  menu = items;
  return {};
}

Status FakeTray::create_icon(TrayIconOptions icon_options) {
  if (icon_failure) return make_error(*icon_failure);
  if (icon_options.png.empty()) return make_error("the icon image is empty");
  calls.push_back("icon " + icon_options.id);
  icons.push_back(std::move(icon_options));
  return {};
}

Result<std::optional<TrayRect>> FakeTray::icon_rect(const std::string& id) {
  if (rect_failure) return make_error(*rect_failure);
  auto it = rects.find(id);
  // An unknown icon is a success without a rectangle, unlike the injected failure.
  if (it == rects.end()) return std::optional<TrayRect>{};
  return std::optional<TrayRect>{it->second};
}

// The pointer leads into icons and holds only until that vector changes; with duplicate ids the
// first icon is found.
TrayIconOptions* FakeTray::find(const std::string& icon_id) {
  for (auto& icon : icons) {
    if (icon.id == icon_id) return &icon;
  }
  return nullptr;
}

bool FakeTray::click_menu(const std::string& item_id, const std::string& icon_id) {
  auto* icon = find(icon_id);
  if (!icon || !icon->on_menu) return false;
  icon->on_menu(item_id);
  return true;
}

bool FakeTray::send_event(const TrayEvent& event, const std::string& icon_id) {
  auto* icon = find(icon_id);
  if (!icon || !icon->on_event) return false;
  icon->on_event(event);
  return true;
}

}  // namespace dicewick::platform::fake
