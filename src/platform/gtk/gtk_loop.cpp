#include "platform/gtk/gtk_loop.hpp"

#include <memory>

#if defined(__SANITIZE_THREAD__)
#define DICEWICK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DICEWICK_TSAN 1
#endif
#endif
#ifdef DICEWICK_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace dicewick::platform::gtk {

namespace {

using Work = std::function<void()>;

// GLib's queues and main context lock with futexes, which ThreadSanitizer does not see: each
// hand-over of work to another thread through them is told to it, so that only a race in the
// work itself is reported.
void hand_over(Work* work) {
#ifdef DICEWICK_TSAN
  __tsan_release(work);
#else
  (void)work;
#endif
}

Work* take_over(gpointer data) {
  auto* work = static_cast<Work*>(data);
#ifdef DICEWICK_TSAN
  __tsan_acquire(work);
#endif
  return work;
}

gboolean run_once(gpointer data) {
  (*take_over(data))();
  return G_SOURCE_REMOVE;
}

void delete_work(gpointer data) { delete take_over(data); }

void run_pool_work(gpointer data, gpointer) {
  std::unique_ptr<Work> work(take_over(data));
  (*work)();
}

}  // namespace

struct GtkEventLoop::Timer {
  GtkEventLoop* loop;
  TimerId id;
  Work work;
};

GtkEventLoop::GtkEventLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {
  pool_ = g_thread_pool_new(run_pool_work, nullptr, 4, FALSE, nullptr);
}

GtkEventLoop::~GtkEventLoop() {
  gone_ = true;
  // Blocking work still running is not waited for; it finds the loop gone.
  if (pool_) g_thread_pool_free(pool_, TRUE, FALSE);
  g_main_loop_unref(loop_);
}

bool GtkEventLoop::on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

bool GtkEventLoop::run_on_main(std::function<void()> work) {
  if (gone_) return false;
  // Always deferred through an idle source, even on the main thread, so that
  // posted work never runs inside its caller.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* posted = new Work(std::move(work));
  hand_over(posted);
  g_source_set_callback(source, run_once, posted, delete_work);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

gboolean GtkEventLoop::fire_timer(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  {
    std::lock_guard lock(timer->loop->timers_mutex_);
    // The id goes before the work runs, so a cancel from inside the work finds nothing and
    // returns. The lock is released first too, since the work may schedule or cancel timers
    // itself.
    timer->loop->timers_.erase(timer->id);
  }
  timer->work();
  return G_SOURCE_REMOVE;
}

TimerId GtkEventLoop::schedule(std::chrono::milliseconds delay, std::function<void()> work) {
  // Held until the source is recorded: a zero delay scheduled from another thread could otherwise
  // fire first, and its erase would miss the entry added afterwards.
  std::lock_guard lock(timers_mutex_);
  TimerId id = next_timer_++;
  auto* timer = new Timer{this, id, std::move(work)};
  // A negative delay such as -5 becomes 0 instead of wrapping to a huge unsigned interval.
  guint interval = delay.count() < 0 ? 0 : static_cast<guint>(delay.count());
  guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, fire_timer, timer,
                                    [](gpointer data) { delete static_cast<Timer*>(data); });
  timers_[id] = source;
  return id;
}

void GtkEventLoop::cancel(TimerId timer) {
  guint source = 0;
  {
    std::lock_guard lock(timers_mutex_);
    auto it = timers_.find(timer);
    if (it == timers_.end()) return;
    source = it->second;
    timers_.erase(it);
  }
  // Removing the source destroys the closure and whatever it captured, so this happens outside the
  // lock.
  g_source_remove(source);
}

void GtkEventLoop::run_blocking(std::function<void()> work) {
  // A push that cannot start a new thread still queues the work for the
  // pool's running threads.
  auto* pushed = new Work(std::move(work));
  hand_over(pushed);
  g_thread_pool_push(pool_, pushed, nullptr);
}

bool GtkEventLoop::request_exit(int code) {
  if (!running_ || gone_) return false;
  exit_code_ = code;
  if (on_exit_requested_) on_exit_requested_();
  g_main_loop_quit(loop_);
  return true;
}

int GtkEventLoop::run(std::function<void()> on_start) {
  running_ = true;
  // Only queued here; it runs once the loop turns, with running_ already true, so on_start can
  // itself call request_exit.
  run_on_main(std::move(on_start));
  g_main_loop_run(loop_);
  running_ = false;
  gone_ = true;
  return exit_code_;
}

}  // namespace dicewick::platform::gtk
