#pragma once
// The application handle every handler and command receives: the desktop
// and the managed states.
#include "platform/desktop.hpp"
#include "runtime/state_store.hpp"

namespace dicewick {

inline constexpr const char* kPopoverLabel = "popover";
inline constexpr const char* kWindowNotFound = "window not found";

struct App {
  platform::Desktop& desktop;
  StateStore states;

  // The popover window, or the framework's "window not found".
  Result<platform::Window*> popover() {
    if (auto* window = desktop.window(kPopoverLabel)) return window;
    return make_error(kWindowNotFound);
  }
};

}  // namespace dicewick
