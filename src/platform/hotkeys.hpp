#pragma once
// System-wide hot keys. Accelerator texts are parsed by the core
// (shell::accelerator); the backend grabs a parsed combination.
#include <cstdint>
#include <functional>

namespace dicewick::platform {

// One identifier per combination of modifiers and physical key.
using HotKeyId = std::uint64_t;

enum class KeyState { Pressed, Released };

enum class GrabOutcome { Registered, Refused };

class HotKeys {
 public:
  virtual ~HotKeys() = default;
  virtual GrabOutcome grab(HotKeyId id, std::function<void(KeyState)> handler) = 0;
  virtual void release(HotKeyId id) = 0;
};

}  // namespace dicewick::platform
