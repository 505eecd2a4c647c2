#pragma once
// The commands running on the loop's pool, so that the end of the program
// can wait for them before it tears down what they use. Once closed, work
// that had not started yet never starts.
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace dicewick::channel {

class TaskGate {
 public:
  // A started command; the gate counts it until the pass is gone.
  class Pass {
   public:
    explicit Pass(TaskGate* gate) : gate_(gate) {}
    Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;
    ~Pass() {
      if (gate_) gate_->leave();
    }
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    TaskGate* gate_;
  };

  // A pass for a command about to start; an empty one once the gate is closed.
  Pass enter();
  // Lets no command start from now on and waits until every started one has
  // ended. Repeatable.
  void close_and_wait();
  std::size_t running() const;

 private:
  void leave();

  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t running_ = 0;
  bool closed_ = false;
};

}  // namespace dicewick::channel
