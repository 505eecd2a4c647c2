#pragma once
// Holds the callers of a fake until released, and counts them.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dicewick::platform::fake {

class Gate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    ++passed_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
  }
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Waits (at most 5 s) until `count` callers have come.
  bool wait_passed(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return passed_ >= count; });
  }
  int passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int passed_ = 0;
  bool holding_ = false;
};

}  // namespace dicewick::platform::fake
