/*
 * Supplies a desktop whose services do next to nothing, for code that must be handed one. A single
 * object plays the desktop and its services: the accessors return the object itself, except for
 * the clock, which is a member, and the window lookup, which finds nothing. Work given to the loop
 * runs at once on the caller's thread, timers never fire, and queries succeed with empty answers.
 * A hot key grab is refused.
 */
#pragma once
// The stored-file commands never touch the desktop; this stands in for it
// until the shared fakes are there.
#include "platform/desktop.hpp"

namespace persist_test {

// Desktop is the one public base. The services are private bases, so outside code gets them
// through the accessors, where the conversion is made inside the class.
class StubDesktop final : public dicewick::platform::Desktop,
                          dicewick::platform::EventLoop,
                          dicewick::platform::Monitors,
                          dicewick::platform::Tray,
                          dicewick::platform::HotKeys,
                          dicewick::platform::Clipboard,
                          dicewick::platform::Opener {
 public:
  EventLoop& loop() override { return *this; }
  const dicewick::platform::Clock& clock() override { return clock_; }
  Monitors& monitors() override { return *this; }
  Tray& tray() override { return *this; }
  HotKeys& hotkeys() override { return *this; }
  Clipboard& clipboard() override { return *this; }
  Opener& opener() override { return *this; }
  dicewick::platform::Window* window(std::string_view) override { return nullptr; }

 private:
  using Status = dicewick::Status;
  template <class T>
  using Result = dicewick::Result<T>;
  // The work has finished before this returns, so work that posts more work recurses instead of
  // queueing.
  bool run_on_main(std::function<void()> work) override { work(); return true; }
  // The callback is dropped, so code that waits for a timer would wait forever. Each call yields
  // the same id 0, which cancel ignores.
  dicewick::platform::TimerId schedule(std::chrono::milliseconds, std::function<void()>) override { return 0; }
  void cancel(dicewick::platform::TimerId) override {}
  void run_blocking(std::function<void()> work) override { work(); }
  bool request_exit(int) override { return false; }
  Result<std::vector<dicewick::platform::Monitor>> list() override { return std::vector<dicewick::platform::Monitor>{}; }
  Result<std::optional<dicewick::platform::Monitor>> primary() override { return std::optional<dicewick::platform::Monitor>{}; }
  Result<std::optional<dicewick::platform::Monitor>> at_point(std::int32_t, std::int32_t) override {
    return std::optional<dicewick::platform::Monitor>{};
  }
  Status create_menu(const std::vector<dicewick::platform::TrayMenuItem>&) override { return {}; }
  Status create_icon(dicewick::platform::TrayIconSpec) override { return {}; }
  Result<std::optional<dicewick::platform::TrayRect>> icon_rect(const std::string&) override {
    return std::optional<dicewick::platform::TrayRect>{};
  }
  dicewick::platform::GrabOutcome grab(dicewick::platform::HotKeyId, std::function<void(dicewick::platform::KeyState)>) override {
    return dicewick::platform::GrabOutcome::Refused;
  }
  void release(dicewick::platform::HotKeyId) override {}
  Status write_text(const std::string&) override { return {}; }
  Status open_url(const std::string&) override { return {}; }

  dicewick::platform::SteadyClock clock_;
};

}  // namespace persist_test
