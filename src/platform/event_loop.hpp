#pragma once
// The main loop as the core sees it: work posted to the main thread, timers
// on the main thread, a pool for blocking work, and the exit request.
#include <chrono>
#include <cstdint>
#include <functional>

namespace dicewick::platform {

using TimerId = std::uint64_t;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Thread-safe: runs `work` on the main thread soon. False when the loop is
  // gone and the work will never run.
  virtual bool run_on_main(std::function<void()> work) = 0;

  // Main thread only: runs `work` once on the main thread after `delay`.
  virtual TimerId schedule(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  virtual void cancel(TimerId timer) = 0;

  // Runs `work` on a pool thread; results come back through run_on_main.
  virtual void run_blocking(std::function<void()> work) = 0;

  // Asks the loop to end with `code`. False when the loop is not running.
  virtual bool request_exit(int code) = 0;
};

}  // namespace dicewick::platform
