/*
 * Runs a GtkEventLoop through exit codes, posted work, timers and blocking work. Each test hands
 * run a start-up callback that queues its work, and the loop ends when a callback calls
 * request_exit. Locals are captured by reference, which holds because run returns only after that
 * exit. A callback that never comes therefore shows as a test that hangs, not as a failed
 * expectation.
 */
#include "platform/gtk/gtk_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dicewick::platform::gtk {
namespace {

using namespace std::chrono_literals;

TEST(GtkEventLoop, RunEndsWithTheRequestedCode) {
  for (int code : {0, 1, 7, 101}) {
    GtkEventLoop loop;
    EXPECT_FALSE(loop.request_exit(3)) << "not running yet";
    EXPECT_EQ(loop.run([&] { EXPECT_TRUE(loop.request_exit(code)); }), code);
    EXPECT_FALSE(loop.request_exit(3)) << "ended";
    EXPECT_FALSE(loop.run_on_main([] {})) << "gone";
  }
}

TEST(GtkEventLoop, PostedWorkRunsLaterOnTheMainThreadInOrder) {
  GtkEventLoop loop;
  std::vector<int> order;
  std::thread::id main_thread = std::this_thread::get_id();
  loop.run([&] {
    // Posted from the main thread: deferred, never run inside the caller.
    loop.run_on_main([&] { order.push_back(2); });
    // Pushed after 2 was posted: a run_on_main that ran its work at once would give 2, 1.
    order.push_back(1);
    std::thread worker([&] {
      for (int i = 3; i <= 5; ++i) {
        EXPECT_TRUE(loop.run_on_main([&, i] {
          EXPECT_EQ(std::this_thread::get_id(), main_thread);
          order.push_back(i);
          if (i == 5) loop.request_exit(0);
        }));
      }
    });
    // Blocks the main thread until 3, 4 and 5 are queued behind 2. A run_on_main that waited for
    // its work to finish would deadlock here.
    worker.join();
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(GtkEventLoop, CancelledTimerNeverRuns) {
  GtkEventLoop loop;
  std::vector<char> fired;
  loop.run([&] {
    auto cancelled = loop.schedule(1ms, [&] { fired.push_back('x'); });
    loop.schedule(0ms, [&] { fired.push_back('a'); });
    loop.cancel(cancelled);
    loop.cancel(cancelled);  // a second cancel is harmless
    // Ending at 20 ms leaves the cancelled 1 ms timer time to fire, so a failed cancel would show
    // as an 'x'.
    loop.schedule(20ms, [&] {
      fired.push_back('b');
      loop.request_exit(0);
    });
  });
  EXPECT_EQ(fired, (std::vector<char>{'a', 'b'}));
}

TEST(GtkEventLoop, TimerCancelledAfterItFiredChangesNothing) {
  GtkEventLoop loop;
  int runs = 0;
  TimerId first = 0;  // outlives the start-up work that sets it: the timers read it later
  loop.run([&] {
    first = loop.schedule(0ms, [&] {
      ++runs;
      loop.cancel(first);  // from inside its own run
      loop.schedule(0ms, [&] {
        loop.cancel(first);
        loop.request_exit(0);
      });
    });
  });
  EXPECT_EQ(runs, 1);
}

TEST(GtkEventLoop, BlockingWorkRunsOffTheMainThreadAndPostsBack) {
  GtkEventLoop loop;
  std::thread::id main_thread = std::this_thread::get_id();
  // Atomic because the blocking jobs may overlap; answers is a plain int because only work posted
  // to the main thread changes it.
  std::atomic<int> off_main{0};
  int answers = 0;
  loop.run([&] {
    for (int i = 0; i < 8; ++i) {
      loop.run_blocking([&] {
        if (std::this_thread::get_id() != main_thread) ++off_main;
        loop.run_on_main([&] {
          if (++answers == 8) loop.request_exit(0);
        });
      });
    }
  });
  EXPECT_EQ(off_main.load(), 8);
  EXPECT_EQ(answers, 8);
}

}  // namespace
}  // namespace dicewick::platform::gtk
