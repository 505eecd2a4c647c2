/*
 * Looks up and creates the in-memory windows by label; the desktop owns them, so a returned
 * pointer lasts until its window is removed.
 */
#include "platform/fake/fake_desktop.hpp"

namespace dicewick::platform::fake {

Window* FakeDesktop::window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

FakeWindow& FakeDesktop::add_window(const std::string& label) {
  auto& slot = windows_[label];
  if (!slot) slot = std::make_unique<FakeWindow>(label);
  return *slot;
}

}  // namespace dicewick::platform::fake
