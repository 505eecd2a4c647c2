#pragma once
// The global hot-key backend the GTK desktop uses. Exactly one of the
// hotkeys_*.cpp files defines make_hotkeys (the build picks it).
#include <memory>

#include "platform/hotkeys.hpp"

namespace dicewick::platform::gtk {

// Called once, after GTK has opened the display.
std::unique_ptr<HotKeys> make_hotkeys();

}  // namespace dicewick::platform::gtk
