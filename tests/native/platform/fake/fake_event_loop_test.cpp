// The hand-driven loop other modules' tests rely on: timers by the fake
// clock, posted work only when drained, nothing accepted once the loop is gone.
#include <gtest/gtest.h>

#include "platform/fake/fake_desktop.hpp"

namespace dicewick::platform::fake {
namespace {

using std::chrono::milliseconds;

TEST(FakeEventLoopTest, TimersFireInDueOrderAsTheClockPasses) {
  FakeDesktop desktop;
  auto& loop = desktop.fake_loop();
  const Instant start = desktop.clock().now();
  std::vector<std::pair<int, milliseconds>> fired;  // (timer, clock at firing)
  auto record = [&](int n) {
    return [&, n] { fired.emplace_back(n, std::chrono::duration_cast<milliseconds>(desktop.clock().now() - start)); };
  };
  loop.schedule(milliseconds(300), record(3));
  loop.schedule(milliseconds(100), record(1));
  const TimerId cancelled = loop.schedule(milliseconds(150), record(99));
  loop.schedule(milliseconds(100), record(2));  // same instant: after the earlier-scheduled one
  loop.cancel(cancelled);
  // A timer scheduled from a timer fires in the same advance when it falls due.
  loop.schedule(milliseconds(200), [&] { loop.schedule(milliseconds(50), record(4)); });

  loop.advance(milliseconds(99));
  EXPECT_TRUE(fired.empty());
  loop.advance(milliseconds(201));
  const std::vector<std::pair<int, milliseconds>> expected = {
      {1, milliseconds(100)}, {2, milliseconds(100)}, {4, milliseconds(250)}, {3, milliseconds(300)}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(desktop.clock().now() - start, milliseconds(300));
  EXPECT_EQ(loop.pending_timers(), 0u);
}

TEST(FakeEventLoopTest, PostedWorkWaitsForDrainAndIsRefusedOnceGone) {
  FakeDesktop desktop;
  auto& loop = desktop.fake_loop();
  std::vector<int> ran;
  EXPECT_TRUE(loop.run_on_main([&] {
    ran.push_back(1);
    loop.run_on_main([&] { ran.push_back(2); });
  }));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(loop.drain(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));

  loop.set_gone(true);
  EXPECT_FALSE(loop.run_on_main([&] { ran.push_back(3); }));
  EXPECT_FALSE(loop.request_exit(0));
  EXPECT_EQ(loop.drain(), 0u);
  EXPECT_FALSE(loop.exit_code());
}

}  // namespace
}  // namespace dicewick::platform::fake
