#pragma once
// The popover window with its web view, as the core drives it.
#include <cstdint>
#include <functional>
#include <string>

#include "base/json.hpp"
#include "base/result.hpp"

namespace dicewick::platform {

enum class WindowEventKind { FocusGained, FocusLost, Other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status focus() = 0;
  // Outer position and size, physical pixels.
  virtual Status set_outer_position(std::int32_t x, std::int32_t y) = 0;
  virtual Status set_size(std::uint32_t width, std::uint32_t height) = 0;
  // Sends a native event to the page: its name and its payload.
  virtual Status emit(const std::string& event, const Json& payload) = 0;
};

}  // namespace dicewick::platform
