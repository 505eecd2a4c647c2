/*
 * Checks the one-slot store that holds a roll until the page fetches it. Tests queue a roll with
 * queue_pending_roll, move the fake clock, and read the slot back through take(), which empties it
 * and gives JSON. The slot, the clock and the popover window are shared through the fixture's app
 * and desktop, so a test must queue before it advances the time. The last test goes through the
 * command table instead, as a call by name would.
 */
#include "shell/pending/pending.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/fake/fake_desktop.hpp"
#include "runtime/commands.hpp"
#include "shell/picker/state.hpp"
#include "shell/popover/state.hpp"

namespace dicewick::shell::pending {
namespace {

using namespace std::chrono_literals;

// The two empty braces leave the id and the source at their defaults, since a plain roll is
// written to JSON from its expression alone.
PendingRoll roll(std::string expression) { return {PendingRoll::Kind::Roll, {}, {}, std::move(expression)}; }

class PendingRollsTest : public ::testing::Test {
 protected:
  PendingRollsTest() {
    app.states.manage(std::make_shared<PendingRolls>(), "PendingRolls");
    // Showing the popover places it and clears the picker record.
    app.states.manage(std::make_shared<shell::popover::PopoverState>(), "PopoverState");
    app.states.manage(std::make_shared<shell::picker::PickerState>(), "PickerState");
    desktop.popover();  // the hidden popover window
  }
  // An empty or expired slot comes out as the text "null", so one string comparison covers both
  // the roll and its absence.
  std::string take() { return pending_roll_json(take_pending_roll(app)); }

  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
};

TEST_F(PendingRollsTest, AnswersEachKindInItsKeyOrder) {
  const std::pair<PendingRoll, std::string> cases[] = {
      {{PendingRoll::Kind::Favorite, "f\"1", RollSource::Link, {}},
       R"({"kind":"favorite","id":"f\"1","source":"link"})"},
      {{PendingRoll::Kind::Favorite, "f2", RollSource::Shortcut, {}},
       R"({"kind":"favorite","id":"f2","source":"shortcut"})"},
      {roll("2d6 + 3"), R"({"kind":"roll","expression":"2d6 + 3"})"},
      {{PendingRoll::Kind::NotUnderstood, {}, {}, {}}, R"({"kind":"not_understood"})"},
  };
  for (const auto& [pending, json] : cases) EXPECT_EQ(pending_roll_json(pending), json);
  EXPECT_EQ(pending_roll_json(std::nullopt), "null");
}

// The limit is inclusive: a roll taken after exactly 5 s is still answered, and one nanosecond
// more loses it.
TEST_F(PendingRollsTest, ARollWaitsFiveSecondsAtMost) {
  const std::pair<std::chrono::nanoseconds, std::string> cases[] = {
      {0ns, R"({"kind":"roll","expression":"1d20"})"},
      {5s, R"({"kind":"roll","expression":"1d20"})"},
      {5s + 1ns, "null"},
      {5100ms, "null"},
  };
  for (const auto& [wait, answer] : cases) {
    // Queued anew for each case, because the take below empties the slot; the wait counts from
    // this call, not from the start of the test.
    queue_pending_roll(app, roll("1d20"));
    desktop.fake_clock().advance(wait);
    EXPECT_EQ(take(), answer) << wait.count() << " ns";
    EXPECT_EQ(take(), "null") << "the slot is empty after a take";
  }
}

TEST_F(PendingRollsTest, AClockThatReadsEarlierCountsAsNoWait) {
  queue_pending_roll(app, roll("1d20"));
  desktop.fake_clock().advance(-std::chrono::seconds(10));
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"1d20"})");
}

TEST_F(PendingRollsTest, ANewerRollReplacesOneNotTaken) {
  queue_pending_roll(app, roll("1d20"));
  queue_pending_roll(app, roll("1d6"));
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"1d6"})");
}

TEST_F(PendingRollsTest, QueueingShowsThePopoverAndTellsThePage) {
  desktop.popover().visible = true;
  // The popover is already visible here, yet queueing must still call show on it.
  queue_pending_roll(app, roll("1d20"));
  const auto& calls = desktop.popover().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "show"), calls.end()) << "shown again when visible";
  ASSERT_FALSE(desktop.popover().emitted.empty());
  EXPECT_EQ(desktop.popover().emitted.back().event, "pending-roll");
  // The event carries no roll. The page learns that one is waiting and has to take it, which keeps
  // the slot the single source.
  EXPECT_EQ(desktop.popover().emitted.back().payload, "null");
}

// Storing the roll must not depend on the window: it survives a failing show, a failing emit and a
// popover that does not exist.
TEST_F(PendingRollsTest, WindowFailuresKeepTheRoll) {
  desktop.popover().fail(platform::fake::WindowOp::Show, "show failed");
  desktop.popover().fail(platform::fake::WindowOp::Emit, "emit failed");
  queue_pending_roll(app, roll("1d20"));
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"1d20"})");
  desktop.remove_window("popover");
  queue_pending_roll(app, roll("1d4"));
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"1d4"})");
}

TEST_F(PendingRollsTest, TheCommandAnswersJsonOrNull) {
  CommandTable table;
  register_commands(table);
  auto run = [&] {
    platform::Answer answer;
    platform::Call call;
    call.name = "take_pending_roll";
    // The responder writes into a local by reference, so the answer has to arrive before
    // dispatch_command returns.
    call.responder = std::make_shared<platform::Responder>([&](platform::Answer a) { answer = std::move(a); });
    EXPECT_TRUE(runtime::dispatch_command(app, table, std::move(call)));
    return answer;
  };
  queue_pending_roll(app, roll("1d20"));
  auto answer = run();
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Json);
  EXPECT_EQ(answer.body, R"({"kind":"roll","expression":"1d20"})");
  answer = run();
  // An empty slot gives the Null kind of answer, not a Json answer whose body is "null".
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Null);
}

}  // namespace
}  // namespace dicewick::shell::pending
