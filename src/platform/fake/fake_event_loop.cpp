/*
 * Plays the main loop by hand: work and timers are stored until a test drains, advances or runs
 * them. Posted and pool work sit in queues under the mutex, since pool items on real threads may
 * post results back. Timers are kept outside that lock and belong to the driving thread.
 */
#include "platform/fake/fake_event_loop.hpp"

#include <thread>

namespace dicewick::platform::fake {

bool FakeEventLoop::run_on_main(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (gone_) return false;
  main_.push_back(std::move(work));
  return true;
}

TimerId FakeEventLoop::schedule(std::chrono::milliseconds delay, std::function<void()> work) {
  TimerId id = next_timer_++;
  timers_.emplace(id, Timer{clock_.now() + delay, std::move(work)});
  return id;
}

void FakeEventLoop::cancel(TimerId timer) { timers_.erase(timer); }

void FakeEventLoop::run_blocking(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pool_.push_back(std::move(work));
}

bool FakeEventLoop::request_exit(int code) {
  if (gone_) return false;
  ++exit_requests_;
  exit_code_ = code;
  return true;
}

std::size_t FakeEventLoop::drain() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (main_.empty()) return ran;
      work = std::move(main_.front());
      main_.pop_front();
    }
    // Runs with the lock released, because the work may itself post to the main queue; that item
    // is then run by this same drain.
    work();
    ++ran;
  }
}

void FakeEventLoop::advance(std::chrono::milliseconds by) {
  const Instant until = clock_.now() + by;
  for (;;) {
    // The earliest timer due by `until`; equal instants fire in scheduling order.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // The strict comparison keeps the first of equal instants, and the map is ordered by ids
      // that grow with each scheduling.
      if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == timers_.end()) break;
    // The clock stops at each due time, so work sees the moment it was due. Advancing by 100 ms
    // with timers at 30 and 50 runs them at 30 and 50, then ends at 100; a timer the first one
    // sets for 20 ms later also fires, at 50.
    if (next->second.due > clock_.now()) clock_.advance(next->second.due - clock_.now());
    auto work = std::move(next->second.work);
    // Erased before it runs, so the work may schedule or cancel timers without disturbing an entry
    // still in use.
    timers_.erase(next);
    work();
  }
  if (until > clock_.now()) clock_.advance(until - clock_.now());
}

std::vector<std::function<void()>> FakeEventLoop::take_pool() {
  std::lock_guard lock(mutex_);
  std::vector<std::function<void()>> taken(std::make_move_iterator(pool_.begin()),
                                           std::make_move_iterator(pool_.end()));
  pool_.clear();
  return taken;
}

std::size_t FakeEventLoop::run_pool() {
  // Takes the whole queue first, so work queued by these items waits for the next run.
  auto work = take_pool();
  for (auto& item : work) item();
  return work.size();
}

std::size_t FakeEventLoop::run_pool_on_threads() {
  auto work = take_pool();
  std::vector<std::thread> threads;
  threads.reserve(work.size());
  for (auto& item : work) threads.emplace_back(std::move(item));
  for (auto& thread : threads) thread.join();
  return work.size();
}

std::size_t FakeEventLoop::pending_main() const {
  std::lock_guard lock(mutex_);
  return main_.size();
}

std::size_t FakeEventLoop::pending_pool() const {
  std::lock_guard lock(mutex_);
  return pool_.size();
}

}  // namespace dicewick::platform::fake
