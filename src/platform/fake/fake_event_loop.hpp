#pragma once
// A main loop driven by hand. Posted work waits until the test drains it;
// timers fire when the fake clock passes them; pool work waits until the test
// runs it, inline or on real threads.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/event_loop.hpp"
#include "platform/fake/fake_clock.hpp"

namespace dicewick::platform::fake {

class FakeEventLoop final : public EventLoop {
 public:
  explicit FakeEventLoop(FakeClock& clock) : clock_(clock) {}

  bool run_on_main(std::function<void()> work) override;
  TimerId schedule(std::chrono::milliseconds delay, std::function<void()> work) override;
  void cancel(TimerId timer) override;
  void run_blocking(std::function<void()> work) override;
  bool request_exit(int code) override;

  // Runs posted work (and work that posted work posts) until none is left.
  // Returns how many items ran.
  std::size_t drain();
  // Moves the clock on and fires every timer that falls due, in order.
  void advance(std::chrono::milliseconds by);
  // Runs the queued pool work: inline here, or each item on its own thread
  // (joined before returning). Returns how many items ran.
  std::size_t run_pool();
  std::size_t run_pool_on_threads();

  std::size_t pending_main() const;
  std::size_t pending_pool() const;
  std::size_t pending_timers() const { return timers_.size(); }

  // The loop has ended: run_on_main and request_exit answer false.
  void set_gone(bool gone) { gone_ = gone; }
  std::optional<int> exit_code() const { return exit_code_; }
  int exit_requests() const { return exit_requests_; }

 private:
  std::vector<std::function<void()>> take_pool();

  FakeClock& clock_;
  mutable std::mutex mutex_;  // guards main_ and pool_, which other threads reach
  std::deque<std::function<void()>> main_;
  std::deque<std::function<void()>> pool_;
  struct Timer {
    Instant due;
    std::function<void()> work;
  };
  std::map<TimerId, Timer> timers_;
  TimerId next_timer_ = 1;
  bool gone_ = false;
  std::optional<int> exit_code_;
  int exit_requests_ = 0;
};

}  // namespace dicewick::platform::fake
