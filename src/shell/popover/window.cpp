/*
 * Drives the popover window: show, hide, navigate, and the test for whether it was open a moment
 * ago. Showing places the window, drops a stale picker record, stamps `shown_at`, shows, tells the
 * page and takes the focus, stopping at a failed placement, lookup or show. Failed page events are
 * ignored.
 */
#include "shell/popover/window.hpp"

#include <mutex>

#include "base/json.hpp"
#include "platform/elapsed.hpp"
#include "shell/picker/guard.hpp"
#include "shell/popover/placement.hpp"
#include "shell/popover/state.hpp"

namespace dicewick::shell::popover {

namespace {

constexpr std::int64_t kRecentlyHiddenMs = 250;

}  // namespace

Status show_popover_window(App& app) {
  // No monitor to place on is no reason not to show: the window opens where
  // it stands.
  if (auto placed = place_popover(app); !placed) return placed.error();
  auto window = app.popover();
  if (!window) return window.error();
  // An error from is_visible counts as hidden here, so the picker record is cleared then too.
  auto visible = window.value()->is_visible();
  // A picker recorded before the popover was hidden belongs to an old opening.
  if (!visible || !visible.value()) picker::clear_picker_record(app);
  {
    auto& state = app.states.get<PopoverState>();
    std::lock_guard lock(state.mutex);
    // Stamped before show(), so the time stays set even if showing fails. The lock ends first and
    // is not held during window calls.
    state.shown_at = app.desktop.clock().now();
  }
  if (auto shown = window.value()->show(); !shown) return shown;
  (void)window.value()->emit("popover-visibility", true);
  return window.value()->focus();
}

Status hide_popover_window(App& app) {
  picker::clear_picker_record(app);
  auto window = app.popover();
  if (!window) return window.error();
  if (auto hidden = window.value()->hide(); !hidden) return hidden;
  (void)window.value()->emit("popover-visibility", false);
  return {};
}

void navigate_to_view(App& app, std::string_view view) {
  (void)show_popover_window(app);
  if (auto window = app.popover()) (void)window.value()->emit("navigate", Json(std::string(view)));
}

Result<bool> popover_recently_visible(App& app) {
  auto window = app.popover();
  if (!window) return window.error();
  auto visible = window.value()->is_visible();
  if (!visible) return visible.error();
  const auto now = app.desktop.clock().now();
  auto& state = app.states.get<PopoverState>();
  std::lock_guard lock(state.mutex);
  // Strictly less: 249 ms after hiding still counts as recent, 250 ms does not. Without
  // `hidden_at` only the visibility decides.
  return visible.value() || (state.hidden_at && platform::whole_ms_since(*state.hidden_at, now) < kRecentlyHiddenMs);
}

}  // namespace dicewick::shell::popover
