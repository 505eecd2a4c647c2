/*
 * Stands in for the platform layer so that tests control time, monitors, the tray and the window
 * without a real desktop. FakeDesktop owns one fake of each service and hands it out twice:
 * through the platform interface to the code under test, and by its concrete type to the test. The
 * event loop reads and moves the desktop's clock, so timers fire as a test advances the loop.
 * Failures are set as texts and come back as errors from the matching call. PopoverFixture puts an
 * app with the popover and picker states on top.
 */
#pragma once
// A small in-memory desktop for the popover and picker tests: a hand-moved
// clock with timers, monitors, a tray icon rectangle and a recording window.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "shell/picker_state.hpp"
#include "shell/popover_state.hpp"

namespace dicewick::shell::test_support {

class FakeClock final : public platform::Clock {
 public:
  platform::Instant now() const override { return now_; }
  // Moves the time alone. Timers fire through FakeEventLoop::advance, which tests should use when
  // timers matter.
  void advance(std::chrono::nanoseconds by) { now_ += by; }

 private:
  // Starting an hour in makes a default-built Instant lie in the past instead of being equal to
  // now.
  platform::Instant now_ = platform::Instant{} + std::chrono::hours(1);
};

// Runs posted and blocking work at once on the caller's stack, so its effects are there when the
// call returns. Just scheduled work waits, until advance() reaches its due time.
class FakeEventLoop final : public platform::EventLoop {
 public:
  explicit FakeEventLoop(FakeClock& clock) : clock_(clock) {}
  bool run_on_main(std::function<void()> work) override {
    work();
    return true;
  }
  platform::TimerId schedule(std::chrono::milliseconds delay, std::function<void()> work) override {
    // The due time is fixed here from the present clock. Ids count up from 1, so 0 is never given
    // to a timer at the start of the count.
    timers_.emplace(next_, Timer{clock_.now() + delay, std::move(work)});
    return next_++;
  }
  // Erasing an id that has fired or was never given does nothing.
  void cancel(platform::TimerId timer) override { timers_.erase(timer); }
  void run_blocking(std::function<void()> work) override { work(); }
  bool request_exit(int) override { return true; }

  // Moves the clock on, firing each timer that falls due at its own instant.
  void advance(std::chrono::milliseconds by) {
    // The end is fixed before any timer runs, so work that moves the clock does not stretch the
    // span.
    const platform::Instant until = clock_.now() + by;
    for (;;) {
      // Searches again after each firing, so timers added by the work are seen. With
      // advance(100ms), a timer due at 30 that schedules another 50 ms ahead fires at 30 and again
      // at 80. The strict comparison gives equal due times to the lower id, the one scheduled
      // first.
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) next = it;
      }
      if (next == timers_.end()) break;
      // A timer can be overdue if the clock was moved directly; it then fires now, as time must
      // not run backwards.
      if (next->second.due > clock_.now()) clock_.advance(next->second.due - clock_.now());
      // Taken out and erased before it runs, because the work may schedule or cancel timers and so
      // change the map.
      auto work = std::move(next->second.work);
      timers_.erase(next);
      work();
    }
    if (until > clock_.now()) clock_.advance(until - clock_.now());
  }
  std::size_t pending_timers() const { return timers_.size(); }

 private:
  struct Timer {
    platform::Instant due;
    std::function<void()> work;
  };
  FakeClock& clock_;
  std::map<platform::TimerId, Timer> timers_;
  platform::TimerId next_ = 1;
};

class FakeMonitors final : public platform::Monitors {
 public:
  // list_failure also fails at_point(), while primary() has a failure of its own, so a test can
  // break one lookup and keep the other.
  Result<std::vector<platform::Monitor>> list() override {
    if (list_failure) return make_error(*list_failure);
    return monitors;
  }
  Result<std::optional<platform::Monitor>> primary() override {
    if (primary_failure) return make_error(*primary_failure);
    // An index past the end counts as no primary monitor, not as an error.
    if (!primary_index || *primary_index >= monitors.size()) return std::optional<platform::Monitor>();
    return std::optional<platform::Monitor>(monitors[*primary_index]);
  }
  Result<std::optional<platform::Monitor>> at_point(std::int32_t x, std::int32_t y) override {
    if (list_failure) return make_error(*list_failure);
    for (const auto& m : monitors) {
      // Right and bottom edges are outside: with x 0 and width 1920, 1919 is in and 1920 is not.
      // The sum is widened to 64 bits because adding an unsigned width to a negative 32-bit x
      // would wrap.
      if (x >= m.x && y >= m.y && x < std::int64_t{m.x} + m.width && y < std::int64_t{m.y} + m.height) {
        return std::optional<platform::Monitor>(m);
      }
    }
    return std::optional<platform::Monitor>();
  }

  std::vector<platform::Monitor> monitors;
  std::optional<std::size_t> primary_index;
  std::optional<std::string> list_failure;
  std::optional<std::string> primary_failure;
};

class FakeTray final : public platform::Tray {
 public:
  Status create_menu(const std::vector<platform::TrayMenuItem>&) override { return {}; }
  Status create_icon(platform::TrayIconSpec) override { return {}; }
  Result<std::optional<platform::TrayRect>> icon_rect(const std::string& id) override {
    if (rect_failure) return make_error(*rect_failure);
    auto it = rects.find(id);
    // An unknown id is a success without a rectangle; rect_failure is the way to get an error.
    if (it == rects.end()) return std::optional<platform::TrayRect>();
    return std::optional<platform::TrayRect>(it->second);
  }
  std::map<std::string, platform::TrayRect> rects;
  std::optional<std::string> rect_failure;
};

enum class WindowOp { IsVisible, IsFocused, Show, Hide, Focus, SetPosition, SetSize };

// Keeps the window's state in public fields that tests may read or set, and logs successful
// operations in calls. Queries are not logged, and events go to their own list.
class FakeWindow final : public platform::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  Result<bool> is_visible() override {
    if (auto* text = failure(WindowOp::IsVisible)) return make_error(*text);
    return visible;
  }
  Result<bool> is_focused() override {
    if (auto* text = failure(WindowOp::IsFocused)) return make_error(*text);
    // A hidden window never reports focus, even if a test sets the flag by hand.
    return visible && focused;
  }
  Status show() override { return record(WindowOp::Show, "show", [&] { visible = true; }); }
  Status hide() override {
    return record(WindowOp::Hide, "hide", [&] { visible = focused = false; });
  }
  // Focusing a hidden window succeeds and is logged but gives it no focus, so the order of show
  // and focus matters.
  Status focus() override { return record(WindowOp::Focus, "focus", [&] { focused = visible; }); }
  Status set_outer_position(std::int32_t nx, std::int32_t ny) override {
    return record(WindowOp::SetPosition, "position " + std::to_string(nx) + "," + std::to_string(ny), [&] {
      x = nx;
      y = ny;
    });
  }
  Status set_size(std::uint32_t w, std::uint32_t h) override {
    return record(WindowOp::SetSize, "size " + std::to_string(w) + "x" + std::to_string(h), [&] {
      width = w;
      height = h;
    });
  }
  Status emit(const std::string& event, const std::string& payload) override {
    emitted.push_back(event + " " + payload);
    return {};
  }

  // The failure stays in force for every later call of the operation until it is cleared.
  void fail(WindowOp op, std::string text) { failures_[op] = std::move(text); }
  void clear_failure(WindowOp op) { failures_.erase(op); }

  bool visible = false;
  bool focused = false;
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<std::string> calls;
  std::vector<std::string> emitted;  // "popover-visibility true"

 private:
  const std::string* failure(WindowOp op) const {
    auto it = failures_.find(op);
    return it == failures_.end() ? nullptr : &it->second;
  }
  template <class Apply>
  Status record(WindowOp op, std::string call, Apply apply) {
    // A failed operation is neither logged nor applied, so calls lists what really changed the
    // window.
    if (auto* text = failure(op)) return make_error(*text);
    calls.push_back(std::move(call));
    apply();
    return {};
  }
  std::string label_;
  std::map<WindowOp, std::string> failures_;
};

class NoHotKeys final : public platform::HotKeys {
 public:
  platform::GrabOutcome grab(platform::HotKeyId, std::function<void(platform::KeyState)>) override {
    // Refuses each grab and drops the callback, so no hot key can fire on this desktop.
    return platform::GrabOutcome::Refused;
  }
  void release(platform::HotKeyId) override {}
};

class NoServices final : public platform::Clipboard, public platform::Opener {
 public:
  Status write_text(const std::string&) override { return {}; }
  Status open_url(const std::string&) override { return {}; }
};

class FakeDesktop final : public platform::Desktop {
 public:
  FakeDesktop() : loop_(clock_) {}
  platform::EventLoop& loop() override { return loop_; }
  const platform::Clock& clock() override { return clock_; }
  platform::Monitors& monitors() override { return monitors_; }
  platform::Tray& tray() override { return tray_; }
  platform::HotKeys& hotkeys() override { return hotkeys_; }
  platform::Clipboard& clipboard() override { return services_; }
  platform::Opener& opener() override { return services_; }
  // Returns null for an unknown label, the way code under test meets a missing window.
  platform::Window* window(std::string_view label) override {
    auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second.get();
  }

  FakeWindow& popover() {
    // Made on first use, and made afresh after remove_window(). The map holds pointers, so a
    // returned reference stays good while other windows are added.
    auto& slot = windows_["popover"];
    if (!slot) slot = std::make_unique<FakeWindow>("popover");
    return *slot;
  }
  // Destroys the window: references to it, the fixture's own among them, must not be used
  // afterwards.
  void remove_window(const std::string& label) { windows_.erase(label); }

  FakeClock& fake_clock() { return clock_; }
  FakeEventLoop& fake_loop() { return loop_; }
  FakeMonitors& fake_monitors() { return monitors_; }
  FakeTray& fake_tray() { return tray_; }

 private:
  // Must stay declared before the loop, which keeps a reference to it.
  FakeClock clock_;
  FakeEventLoop loop_;
  FakeMonitors monitors_;
  FakeTray tray_;
  NoHotKeys hotkeys_;
  NoServices services_;
  std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
};

// A monitor at (x, y) of the given size with a full-size work area.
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

// The desktop, the app on it with the two states, and the popover window.
struct PopoverFixture {
  // Members are built in this order: the app needs the desktop, and the window is made before a
  // test body runs.
  FakeDesktop desktop;
  App app{desktop, {}};
  FakeWindow& window = desktop.popover();

  PopoverFixture() {
    app.states.manage(std::make_shared<popover::PopoverState>(), "PopoverState");
    app.states.manage(std::make_shared<picker::PickerState>(), "PickerState");
  }
  popover::PopoverState& popover_state() { return app.states.get<popover::PopoverState>(); }
  picker::PickerState& picker_state() { return app.states.get<picker::PickerState>(); }
  void advance(std::chrono::milliseconds by) { desktop.fake_loop().advance(by); }
};

}  // namespace dicewick::shell::test_support
