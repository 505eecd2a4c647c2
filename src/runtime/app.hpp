#pragma once
// The application handle every handler and command receives: the desktop,
// the managed states and the commands running on the loop's pool.
#include <memory>

#include "channel/task_gate.hpp"
#include "platform/desktop.hpp"
#include "runtime/state_store.hpp"

namespace dicewick {

inline constexpr const char* kPopoverLabel = "popover";
inline constexpr const char* kWindowNotFound = "window not found";

struct App {
  platform::Desktop& desktop;
  StateStore states;
  // Shared with the pool's work, which may outlive the handle.
  std::shared_ptr<channel::TaskGate> tasks = std::make_shared<channel::TaskGate>();

  // The popover window, or the framework's "window not found".
  Result<platform::Window*> popover() {
    if (auto* window = desktop.window(kPopoverLabel)) return window;
    return make_error(kWindowNotFound);
  }
};

}  // namespace dicewick
