#pragma once
// The GLib main loop behind platform::EventLoop. Work from other threads
// comes in as idle sources on the default main context; blocking work runs on
// a small GThreadPool and posts its results back with run_on_main.
#include <glib.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/event_loop.hpp"

namespace dicewick::platform::gtk {

class GtkEventLoop final : public EventLoop {
 public:
  GtkEventLoop();
  ~GtkEventLoop() override;

  bool run_on_main(std::function<void()> work) override;
  TimerId schedule(std::chrono::milliseconds delay, std::function<void()> work) override;
  void cancel(TimerId timer) override;
  void run_blocking(std::function<void()> work) override;
  bool request_exit(int code) override;

  // Runs the loop until request_exit; `on_start` runs first, inside the loop.
  // Once it has returned the loop is gone: posted work is refused.
  int run(std::function<void()> on_start);
  bool running() const { return running_.load(); }
  // Told (on the asking thread) whenever an exit is requested.
  void on_exit_requested(std::function<void()> hook) { on_exit_requested_ = std::move(hook); }
  static bool on_main_thread();

 private:
  struct Timer;
  static gboolean fire_timer(gpointer data);

  GMainLoop* loop_;
  GThreadPool* pool_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> gone_{false};
  std::atomic<int> exit_code_{0};
  std::function<void()> on_exit_requested_;
  std::mutex timers_mutex_;
  std::map<TimerId, guint> timers_;
  TimerId next_timer_ = 1;
};

}  // namespace dicewick::platform::gtk
