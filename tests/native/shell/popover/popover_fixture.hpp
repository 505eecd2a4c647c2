#pragma once
// The app on the in-memory desktop with the popover's and the picker's
// states registered and the popover window made.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_desktop.hpp"
#include "runtime/app.hpp"
#include "shell/picker/state.hpp"
#include "shell/popover/state.hpp"

namespace dicewick::shell::test_support {

using platform::fake::FakeWindow;
using platform::fake::WindowOp;

// A monitor at (x, y) of the given size whose work area is all of it.
inline platform::Monitor monitor_at(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                                    double scale = 1.0) {
  platform::Monitor m;
  m.x = m.work_x = x;
  m.y = m.work_y = y;
  m.width = m.work_width = width;
  m.height = m.work_height = height;
  m.scale = scale;
  return m;
}

struct PopoverFixture {
  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
  FakeWindow& window = desktop.popover();

  PopoverFixture() {
    app.states.manage(std::make_shared<popover::PopoverState>(), "PopoverState");
    app.states.manage(std::make_shared<picker::PickerState>(), "PickerState");
  }
  popover::PopoverState& popover_state() { return app.states.get<popover::PopoverState>(); }
  picker::PickerState& picker_state() { return app.states.get<picker::PickerState>(); }
  // Moves the clock on, firing the timers that fall due.
  void advance(std::chrono::milliseconds by) { desktop.fake_loop().advance(by); }
  // The events sent to the page, as "name payload".
  std::vector<std::string> told() const {
    std::vector<std::string> out;
    for (const auto& e : window.emitted) out.push_back(e.event + " " + e.payload);
    return out;
  }
};

}  // namespace dicewick::shell::test_support
