#include "platform/fake/fake_hotkeys.hpp"

namespace dicewick::platform::fake {

GrabOutcome FakeHotKeys::grab(HotKeyId id, std::function<void(KeyState)> handler) {
  grab_attempts.push_back(id);
  // A combination is held once: a second grab of our own also fails, as an
  // X server answers BadAccess for it.
  if (held_elsewhere.count(id) || handlers_.count(id)) return GrabOutcome::Refused;
  handlers_.emplace(id, std::move(handler));
  return GrabOutcome::Registered;
}

void FakeHotKeys::release(HotKeyId id) {
  releases.push_back(id);
  handlers_.erase(id);
}

bool FakeHotKeys::press(HotKeyId id, KeyState state) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  auto handler = it->second;  // the handler may release its own grab
  handler(state);
  return true;
}

}  // namespace dicewick::platform::fake
