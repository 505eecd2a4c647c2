/*
 * Counts running commands under one mutex, so that closing can wait for the last of them to leave.
 */
#include "channel/task_gate.hpp"

namespace dicewick::channel {

TaskGate::Pass TaskGate::enter() {
  std::lock_guard lock(mutex_);
  if (closed_) return Pass(nullptr);
  ++running_;
  return Pass(this);
}

void TaskGate::leave() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) ended_.notify_all();
}

void TaskGate::close_and_wait() {
  std::unique_lock lock(mutex_);
  // Set before the wait, so the count can only fall from here.
  closed_ = true;
  ended_.wait(lock, [this] { return running_ == 0; });
}

std::size_t TaskGate::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

}  // namespace dicewick::channel
