#include "shell/popover/events.hpp"

#include <mutex>

#include "base/rounding.hpp"
#include "perf/mode.hpp"
#include "platform/elapsed.hpp"
#include "shell/picker/guard.hpp"
#include "shell/popover/placement.hpp"
#include "shell/popover/state.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::popover {

namespace {

// A focus loss this soon after a show is the show itself settling (the
// window manager moving focus around), not the user leaving.
constexpr std::int64_t kMinimumShownMs = 150;

double scale_at_pointer(platform::Monitors& monitors, double x, double y) {
  auto monitor = monitors.at_point(truncate_to_i32(x), truncate_to_i32(y));
  return monitor && monitor.value() ? monitor.value()->scale : 1.0;
}

void on_press(App& app) {
  auto recent = popover_recently_visible(app);
  if (!recent) return;
  auto& state = app.states.get<PopoverState>();
  std::lock_guard lock(state.mutex);
  state.press = recent.value() ? TrayPress::Visible : TrayPress::NotVisible;
}

void on_release(App& app, const platform::TrayEvent& event) {
  platform::Monitors& monitors = app.desktop.monitors();
  const Rect icon = physical_rect(event.rect, scale_at_pointer(monitors, event.x, event.y));
  auto listed = monitors.list();
  const std::vector<platform::Monitor> none;
  const Rect anchor = usable_anchor(icon, listed ? listed.value() : none) ? icon : Rect{event.x - 1, event.y - 1, 2, 2};

  auto& state = app.states.get<PopoverState>();
  TrayPress press = TrayPress::None;
  {
    std::lock_guard lock(state.mutex);
    state.anchor = anchor;
    press = state.press;
    state.press = TrayPress::None;
  }
  if (press == TrayPress::None) {
    // No press was seen (it went to a grab, say): decide from now.
    auto recent = popover_recently_visible(app);
    if (!recent) return;
    press = recent.value() ? TrayPress::Visible : TrayPress::NotVisible;
  }

  auto window = app.popover();
  if (!window) return;
  auto visible = window.value()->is_visible();
  if (!visible) return;
  if (press == TrayPress::NotVisible) {
    (void)show_popover_window(app);
  } else if (visible.value()) {
    (void)hide_popover_window(app);
  }
  // Open at the press and already hidden since (the focus loss came first):
  // the click was meant to close it, and it stays closed.
}

void on_focus_lost(App& app) {
  if (perf::perf_enabled()) return;  // a measured run must not end on a stray focus change
  if (picker::picker_keeps_popover(app)) return;
  auto window = app.popover();
  if (!window) return;
  auto visible = window.value()->is_visible();
  const bool is_visible = visible && visible.value();
  const auto now = app.desktop.clock().now();
  auto& state = app.states.get<PopoverState>();
  {
    std::lock_guard lock(state.mutex);
    const bool old_enough = !state.shown_at || platform::whole_ms_since(*state.shown_at, now) >= kMinimumShownMs;
    if (!is_visible || !old_enough) return;
    state.hidden_at = now;
  }
  (void)hide_popover_window(app);
}

}  // namespace

void on_tray_icon_event(App& app, const platform::TrayEvent& event) {
  if (event.kind != platform::TrayEvent::Kind::Click || event.button != platform::MouseButton::Left) return;
  if (event.state == platform::ButtonState::Down) {
    on_press(app);
  } else {
    on_release(app, event);
  }
}

void on_popover_window_event(App& app, platform::Window& window, const platform::WindowEvent& event) {
  if (window.label() != kPopoverLabel) return;
  switch (event.kind) {
    case platform::WindowEventKind::FocusGained: picker::picker_focus_returned(app); break;
    case platform::WindowEventKind::FocusLost: on_focus_lost(app); break;
    case platform::WindowEventKind::Other: break;
  }
}

}  // namespace dicewick::shell::popover
