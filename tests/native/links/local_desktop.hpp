/*
 * Implements the platform interfaces with plain objects in memory. LocalDesktop owns a loop, a
 * clock, hot keys and one window; code under test gets them through the interface, while a test
 * reaches the same objects through popover, fake_clock and fake_hotkeys. There it sets the time,
 * switches on failures and reads what was recorded. Since callers get references and pointers to
 * members, the desktop must outlive them.
 */
#pragma once
// A small in-memory desktop for these tests, until the shared fakes land.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop.hpp"

namespace dicewick::testing {

// Time stands still until a test moves it, and set may also move it backwards.
class LocalClock final : public platform::Clock {
 public:
  platform::Instant now() const override { return now_; }
  void advance(std::chrono::nanoseconds by) { now_ += by; }
  void set(platform::Instant at) { now_ = at; }

 private:
  platform::Instant now_ = platform::Instant{} + std::chrono::hours(1);
};

class LocalWindow final : public platform::Window {
 public:
  std::string label() const override { return "popover"; }
  Result<bool> is_visible() override {
    if (fail_queries) return make_error("query failed");
    return visible;
  }
  // Focus is not tracked apart from visibility: a visible window reports itself focused, and focus
  // only adds to the call list.
  Result<bool> is_focused() override { return visible; }
  Status show() override {
    // Recorded before the failure check, so a failed show still appears in calls while visible
    // keeps its old value.
    calls.push_back("show");
    if (fail_show) return make_error("show failed");
    visible = true;
    return {};
  }
  Status hide() override {
    calls.push_back("hide");
    visible = false;
    return {};
  }
  Status focus() override {
    calls.push_back("focus");
    return {};
  }
  Status set_outer_position(std::int32_t, std::int32_t) override { return {}; }
  Status set_size(std::uint32_t, std::uint32_t) override { return {}; }
  Status emit(const std::string& event, const std::string& payload) override {
    // A failed emit returns before recording, so emitted lists only events that went through.
    if (fail_emit) return make_error("emit failed");
    emitted.push_back({event, payload});
    return {};
  }

  bool visible = false;
  // Each flag stays in force until the test clears it.
  bool fail_queries = false, fail_show = false, fail_emit = false;
  std::vector<std::string> calls;
  struct Emitted {
    std::string event, payload;
  };
  std::vector<Emitted> emitted;
};

class LocalHotKeys final : public platform::HotKeys {
 public:
  platform::GrabOutcome grab(platform::HotKeyId id, std::function<void(platform::KeyState)> handler) override {
    // Refused attempts are listed too. An id is refused when the test put it in held_elsewhere or
    // when it is already grabbed here.
    grab_attempts.push_back(id);
    if (held_elsewhere.count(id) || handlers_.count(id)) return platform::GrabOutcome::Refused;
    handlers_.emplace(id, std::move(handler));
    return platform::GrabOutcome::Registered;
  }
  void release(platform::HotKeyId id) override {
    // Releasing an id that is not held is recorded as well; the erase then does nothing.
    releases.push_back(id);
    handlers_.erase(id);
  }
  bool grabbed(platform::HotKeyId id) const { return handlers_.count(id) != 0; }
  std::size_t grabbed_count() const { return handlers_.size(); }
  bool press(platform::HotKeyId id, platform::KeyState state = platform::KeyState::Pressed) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    // Runs a copy, because the handler may release its own hot key. That erases the map entry and
    // would destroy the function while it is running.
    auto handler = it->second;
    handler(state);
    return true;
  }
  std::set<platform::HotKeyId> held_elsewhere;
  std::vector<platform::HotKeyId> grab_attempts, releases;

 private:
  std::map<platform::HotKeyId, std::function<void(platform::KeyState)>> handlers_;
};

// Nothing is ever deferred: work for the main thread is turned down, and a scheduled callback is
// dropped with timer id 0. Only run_blocking runs its work, on the caller's thread and before it
// returns.
class NoLoop final : public platform::EventLoop {
 public:
  bool run_on_main(std::function<void()>) override { return false; }
  platform::TimerId schedule(std::chrono::milliseconds, std::function<void()>) override { return 0; }
  void cancel(platform::TimerId) override {}
  void run_blocking(std::function<void()> work) override { work(); }
  bool request_exit(int) override { return false; }
};

class LocalDesktop final : public platform::Desktop {
 public:
  platform::EventLoop& loop() override { return loop_; }
  const platform::Clock& clock() override { return clock_; }
  // Like the tray, clipboard and opener, monitors have no fake, so asking for them ends the test
  // process.
  platform::Monitors& monitors() override { std::abort(); }
  platform::Tray& tray() override { std::abort(); }
  platform::HotKeys& hotkeys() override { return hotkeys_; }
  platform::Clipboard& clipboard() override { std::abort(); }
  platform::Opener& opener() override { std::abort(); }
  platform::Window* window(std::string_view label) override {
    // Clearing has_popover acts out a missing window: the lookup gives null, though popover()
    // still reaches the object.
    return label == "popover" && has_popover ? &popover_ : nullptr;
  }

  LocalWindow& popover() { return popover_; }
  LocalClock& fake_clock() { return clock_; }
  LocalHotKeys& fake_hotkeys() { return hotkeys_; }
  bool has_popover = true;

 private:
  NoLoop loop_;
  LocalClock clock_;
  LocalHotKeys hotkeys_;
  LocalWindow popover_;
};

}  // namespace dicewick::testing
