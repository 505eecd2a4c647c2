#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace dicewick::platform {

enum class Units { Physical, Logical };

// The icon's rectangle; position and size each carry their units.
struct TrayRect {
  double x = 0, y = 0, width = 0, height = 0;
  Units position_units = Units::Physical;
  Units size_units = Units::Physical;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayEvent {
  enum class Kind { Click, Other } kind = Kind::Other;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Down;
  double x = 0, y = 0;  // pointer, physical pixels
  TrayRect rect;
};

struct TrayMenuItem {
  std::string id;
  std::string label;
};

struct TrayIconOptions {
  std::string id;
  std::string tooltip;
  std::vector<std::uint8_t> png;  // the icon image, decoded by the backend
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = false;
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayEvent&)> on_event;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Builds the menu from its items; fails when an item or the menu cannot be made.
  virtual Status create_menu(const std::vector<TrayMenuItem>& items) = 0;
  // Builds the icon (with the menu made last); fails when the image cannot be
  // decoded or the icon cannot be created.
  virtual Status create_icon(TrayIconOptions icon_options) = 0;
  // The icon's rectangle as the notification area reports it now; none when
  // there is no such icon or it reports no rectangle.
  virtual Result<std::optional<TrayRect>> icon_rect(const std::string& id) = 0;
};

}  // namespace dicewick::platform
