#pragma once
// Global hot keys in memory: combinations another program "holds" are
// refused; tests press and release the grabbed ones.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/hotkeys.hpp"

namespace dicewick::platform::fake {

class FakeHotKeys final : public HotKeys {
 public:
  GrabOutcome grab(HotKeyId id, std::function<void(KeyState)> handler) override;
  void release(HotKeyId id) override;

  bool grabbed(HotKeyId id) const { return handlers_.count(id) != 0; }
  std::size_t grabbed_count() const { return handlers_.size(); }
  // Runs the handler of a grabbed combination; false when it is not grabbed.
  bool press(HotKeyId id, KeyState state = KeyState::Pressed);

  // Combinations that every grab refuses, as when another program holds them.
  std::set<HotKeyId> held_elsewhere;
  // Every grab attempt, granted or not, and every release, in order.
  std::vector<HotKeyId> grab_attempts;
  std::vector<HotKeyId> releases;

 private:
  std::map<HotKeyId, std::function<void(KeyState)>> handlers_;
};

}  // namespace dicewick::platform::fake
