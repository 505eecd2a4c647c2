#include "shell/picker/guard.hpp"

#include <mutex>

#include "platform/call_args.hpp"
#include "platform/elapsed.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::picker {

namespace {

constexpr std::chrono::milliseconds kClosedRecheck{400};

bool popover_visible(App& app) {
  auto window = app.popover();
  if (!window) return false;
  auto visible = window.value()->is_visible();
  return visible && visible.value();
}

// A popover left visible but without the focus has lost its picker and would
// otherwise stay open until the user clicks it again.
void hide_if_unfocused(App& app) {
  auto window = app.popover();
  if (!window) return;
  auto visible = window.value()->is_visible();
  if (!visible || !visible.value()) return;
  auto focused = window.value()->is_focused();
  if (!focused || focused.value()) return;
  (void)popover::hide_popover_window(app);
}

Result<PickerKind> kind_argument(const platform::Call& call) {
  auto text = platform::optional_string(call, "kind");
  if (!text) return text.error();
  if (!text.value() || *text.value() == "file") return PickerKind::File;
  if (*text.value() == "color") return PickerKind::Color;
  return make_error(platform::invalid_args_text(call.name, "kind",
                                                "unknown variant `" + *text.value() + "`, expected `file` or `color`"));
}

}  // namespace

std::chrono::seconds time_limit(PickerKind kind) {
  return kind == PickerKind::Color ? std::chrono::seconds(30) : std::chrono::seconds(60);
}

void set_picker_open(App& app, bool open, PickerKind kind) {
  auto& state = app.states.get<PickerState>();
  platform::EventLoop& loop = app.desktop.loop();
  if (open) {
    // A picker opened from a hidden popover cannot take the popover's focus.
    if (!popover_visible(app)) return;
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(state.mutex);
      generation = ++state.generation;
      state.record = PickerRecord{app.desktop.clock().now(), false, kind};
    }
    loop.schedule(time_limit(kind), [&app, generation] { recheck_after_picker(app, generation); });
    return;
  }
  bool blurred = false;
  bool file = false;
  {
    std::lock_guard lock(state.mutex);
    blurred = state.record && state.record->blurred;
    file = state.record && state.record->kind == PickerKind::File;
    state.record.reset();
  }
  if (!blurred) return;
  // Some window managers give the focus back to no one when a file dialog of a utility window
  // closes; the popover asks for it, or the check below would hide it under the user's eyes.
  if (file) {
    if (auto window = app.popover(); window && popover_visible(app)) (void)window.value()->focus();
  }
  loop.schedule(kClosedRecheck, [&app] { recheck_popover_focus(app); });
}

void clear_picker_record(App& app) {
  auto& state = app.states.get<PickerState>();
  std::lock_guard lock(state.mutex);
  state.record.reset();
}

bool picker_keeps_popover(App& app) {
  auto& state = app.states.get<PickerState>();
  const auto now = app.desktop.clock().now();
  std::lock_guard lock(state.mutex);
  if (!state.record) return false;
  if (platform::whole_seconds_since(state.record->opened_at, now) < time_limit(state.record->kind).count()) {
    state.record->blurred = true;
    return true;
  }
  state.record.reset();
  return false;
}

void picker_focus_returned(App& app) {
  auto& state = app.states.get<PickerState>();
  std::lock_guard lock(state.mutex);
  // A file dialog gives the focus back once it is done; a colour picker may
  // hand it back while it is still open, so its record stays.
  if (state.record && state.record->blurred && state.record->kind == PickerKind::File) state.record.reset();
}

void recheck_after_picker(App& app, std::uint64_t generation) {
  auto& state = app.states.get<PickerState>();
  {
    std::lock_guard lock(state.mutex);
    if (state.generation != generation || !state.record) return;
    state.record.reset();
  }
  hide_if_unfocused(app);
}

void recheck_popover_focus(App& app) {
  auto& state = app.states.get<PickerState>();
  {
    std::lock_guard lock(state.mutex);
    if (state.record) return;  // a new picker opened meanwhile
  }
  hide_if_unfocused(app);
}

void register_commands(CommandTable& table) {
  table.add("set_picker_open", channel::Runs::Main, [](App& app, platform::Call& call) {
    auto open = platform::required_bool(call, "open");
    if (!open) {
      call.responder->resolve(platform::Answer::error(open.error().message));
      return;
    }
    auto kind = kind_argument(call);
    if (!kind) {
      call.responder->resolve(platform::Answer::error(kind.error().message));
      return;
    }
    set_picker_open(app, open.value(), kind.value());
    call.responder->resolve(platform::Answer::null());
  });
}

}  // namespace dicewick::shell::picker
