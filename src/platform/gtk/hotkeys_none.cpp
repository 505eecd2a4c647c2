// Hot keys for desktops without a grab backend: every grab is refused, so the
// shortcuts report themselves unavailable.
#include "platform/gtk/hotkeys_backend.hpp"

namespace dicewick::platform::gtk {

namespace {

class NoHotKeys final : public HotKeys {
 public:
  GrabOutcome grab(HotKeyId, std::function<void(KeyState)>) override { return GrabOutcome::Refused; }
  void release(HotKeyId) override {}
};

}  // namespace

std::unique_ptr<HotKeys> make_hotkeys() { return std::make_unique<NoHotKeys>(); }

}  // namespace dicewick::platform::gtk
