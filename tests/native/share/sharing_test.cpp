/*
 * Checks the rate window on its own and then the path of a roll from the request to its answer.
 * The requesting call answers at once when sharing is off, the roll is invalid, a limit is reached
 * or the queue is full; otherwise the worker takes the job, checks its age, reads the link and
 * posts. Many tests hold the poster and wait for the first post to start, because only then are
 * the following rolls sure to stay in the queue. State that the worker also uses is read under
 * core().mutex.
 */
#include "share/sharing.hpp"

#include <gtest/gtest.h>

#include "share_fixture.hpp"

namespace dicewick::share {
namespace {

using namespace std::chrono_literals;
using testing::d20_roll;
using testing::SharingTest;

TEST(RateWindow, FivePostsPerSlidingTenSeconds) {
  platform::fake::FakeClock clock;
  RateWindow rate;
  const Instant start = clock.now();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(admit_post(rate, start + i * 1s), Admission::Admitted);
  }
  // The five posts were made at 0 to 4 s, so at 9.999 s the first is still inside the window.
  EXPECT_EQ(admit_post(rate, start + 9999ms), Admission::WindowFull);
  EXPECT_EQ(rate.recent.size(), 5u);  // a refusal records nothing
  // Exactly ten seconds after the first, it no longer counts.
  EXPECT_EQ(admit_post(rate, start + 10s), Admission::Admitted);
  // The window now holds the posts at 1, 2, 3, 4 and 10 s, so it is full again.
  EXPECT_EQ(admit_post(rate, start + 10s), Admission::WindowFull);
  // A clock that went back gives the oldest an age of zero: nothing is pruned.
  EXPECT_EQ(admit_post(rate, start - 60s), Admission::WindowFull);
}

TEST(RateWindow, DiscordsPauseRefusesUntilItEnds) {
  RateWindow rate;
  const Instant start = Instant{} + 1h;
  rate.cooldown_until = start + 30s;
  EXPECT_EQ(admit_post(rate, start), Admission::Cooldown);
  EXPECT_EQ(admit_post(rate, start + 29999ms), Admission::Cooldown);
  EXPECT_TRUE(rate.recent.empty());
  // The end of the pause is exclusive: at exactly 30 s posts are admitted again.
  EXPECT_EQ(admit_post(rate, start + 30s), Admission::Admitted);
}

TEST_F(SharingTest, PostsQueuedRollsInOrderWithTheStoredLink) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto first = share(d20_roll(1));
  ASSERT_TRUE(poster_->wait_started(1));
  auto second = share(d20_roll(2));
  auto third = share(d20_roll(3));
  poster_->release();
  EXPECT_EQ(first.wait(), ShareOutcome::Posted);
  EXPECT_EQ(second.wait(), ShareOutcome::Posted);
  EXPECT_EQ(third.wait(), ShareOutcome::Posted);
  const auto posts = poster_->posts();
  ASSERT_EQ(posts.size(), 3u);
  // The modifier is added to the value rolled, 1 + 5 = 6, so the totals 6, 7 and 8 also show the
  // order of posting.
  EXPECT_EQ(posts[0], std::make_pair(testing::kLink, std::string("Attack (1d20+5): 6  [1] + 5")));
  EXPECT_EQ(posts[1].second, "Attack (1d20+5): 7  [2] + 5");
  EXPECT_EQ(posts[2].second, "Attack (1d20+5): 8  [3] + 5");
}

TEST_F(SharingTest, AJobTenSecondsOldFailsWithoutReadingTheLink) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto first = share(d20_roll(1));
  ASSERT_TRUE(poster_->wait_started(1));
  auto young = share(d20_roll(2));
  clock_->advance(9900ms);
  auto old = share(d20_roll(3));  // queued 9.9 s after `young`
  clock_->advance(100ms);
  // The worker is held inside the first post and has already read the link for it, so the count
  // cannot move until the release.
  const int reads = store_->reads.load();
  poster_->release();
  EXPECT_EQ(first.wait(), ShareOutcome::Posted);
  // Queued at 0 s and reached at 10 s: an age of exactly ten seconds is already too old.
  EXPECT_EQ(young.wait(), ShareOutcome::Failed);
  EXPECT_EQ(old.wait(), ShareOutcome::Posted);  // 0.1 s old
  EXPECT_EQ(store_->reads.load(), reads + 1);   // only `old` read the link
  EXPECT_EQ(poster_->posts().size(), 2u);
}

TEST_F(SharingTest, AClockThatWentBackGivesAgeZero) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto first = share(d20_roll(1));
  ASSERT_TRUE(poster_->wait_started(1));
  auto queued = share(d20_roll(2));
  // The queued roll now seems to come from an hour ahead. Its negative age has to count as zero,
  // not as something huge that would fail it.
  clock_->advance(-1h);
  poster_->release();
  EXPECT_EQ(first.wait(), ShareOutcome::Posted);
  EXPECT_EQ(queued.wait(), ShareOutcome::Posted);
}

TEST_F(SharingTest, ARateLimitSlowsEveryRollDownUntilThePauseEnds) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->answer(WebhookResponse{429, 30.0});
  EXPECT_EQ(share_and_wait(), ShareOutcome::SlowedDown);
  auto refused = share();
  EXPECT_TRUE(refused.answered());  // at once, without the worker
  EXPECT_EQ(refused.wait(), ShareOutcome::SlowedDown);
  clock_->advance(30s);
  EXPECT_EQ(share_and_wait(), ShareOutcome::Posted);
  // The refused roll never reached the poster; only the one that met the 429 and the one after the
  // pause did.
  EXPECT_EQ(poster_->posts().size(), 2u);
  EXPECT_TRUE(core().state.on);  // a pause leaves sharing on
}

TEST_F(SharingTest, SixRollsWithinTenSecondsPostFiveAndDropTheSixth) {
  ASSERT_TRUE(set_sharing(core(), true));
  std::vector<testing::Pending> rolls;
  for (int i = 0; i < 6; ++i) rolls.push_back(share(d20_roll(static_cast<std::uint32_t>(i + 1))));
  // The window counts admissions, not waiting jobs, so the sixth is refused however quickly the
  // worker empties the queue.
  EXPECT_TRUE(rolls[5].answered());
  EXPECT_EQ(rolls[5].wait(), ShareOutcome::Dropped);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rolls[static_cast<std::size_t>(i)].wait(), ShareOutcome::Posted);
}

TEST_F(SharingTest, AFullQueueDropsTheRollButKeepsItsAdmission) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  std::vector<testing::Pending> rolls;
  rolls.push_back(share());
  ASSERT_TRUE(poster_->wait_started(1));
  for (int i = 0; i < 4; ++i) rolls.push_back(share());
  clock_->advance(10s);      // the window is empty again; the queue is not
  rolls.push_back(share());  // the fifth waiting job
  auto dropped = share();
  EXPECT_EQ(dropped.wait(), ShareOutcome::Dropped);
  {
    std::lock_guard lock(core().mutex);
    EXPECT_EQ(core().state.queue.size(), kMaxQueuedJobs);
    // The fifth waiting job and the dropped one were both admitted after the window had emptied.
    // The drop comes after admission and does not give the place back.
    EXPECT_EQ(core().state.rate.recent.size(), 2u);
  }
  poster_->release();
  // Four of these rolls are ten seconds old by now and fail on age, so the test asks only that
  // none is left without an answer.
  for (auto& roll : rolls) EXPECT_TRUE(roll.wait().has_value());
}

TEST_F(SharingTest, ARollThatFailsTheCheckTakesNoPlaceInTheWindow) {
  ASSERT_TRUE(set_sharing(core(), true));
  // A six-sided die cannot show 7. The check comes before the rate window, so a bad roll cannot
  // use up a place that a good one needs.
  EXPECT_EQ(share_and_wait(RolledDice{"x", "1d6", persist::RollMode::Normal, {7}}), ShareOutcome::Failed);
  std::lock_guard lock(core().mutex);
  EXPECT_TRUE(core().state.rate.recent.empty());
}

TEST_F(SharingTest, SharingOffAnswersOffBeforeAnyCheck) {
  // This roll would fail the check, so the answer Off shows that the switch is looked at first.
  auto pending = share(RolledDice{"x", "nonsense", persist::RollMode::Normal, {}});
  EXPECT_TRUE(pending.answered());
  EXPECT_EQ(pending.wait(), ShareOutcome::Off);
  EXPECT_TRUE(poster_->posts().empty());
}

TEST_F(SharingTest, SwitchingOffAnswersEveryQueuedRollOffAtOnce) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto taken = share();
  ASSERT_TRUE(poster_->wait_started(1));
  std::vector<testing::Pending> queued{share(), share(), share()};
  EXPECT_FALSE(set_sharing(core(), false));
  for (auto& roll : queued) {
    // The worker is still held, so these answers were given inside set_sharing itself.
    EXPECT_TRUE(roll.answered());
    EXPECT_EQ(roll.wait(), ShareOutcome::Off);
  }
  poster_->release();
  EXPECT_EQ(taken.wait(), ShareOutcome::Posted);  // already on its way
}

TEST_F(SharingTest, AJobTakenBeforeOffAndOnAgainIsNotPosted) {
  ASSERT_TRUE(set_sharing(core(), true));
  store_->gate.hold();  // the worker stops in its read of the link
  auto taken = share();
  ASSERT_TRUE(store_->gate.wait_passed(3));  // after the link's store and set_sharing's read
  EXPECT_FALSE(set_sharing(core(), false));
  // The release has to come before switching on, which reads the link and would otherwise wait at
  // the same gate.
  store_->gate.release();
  ASSERT_TRUE(set_sharing(core(), true));
  // Sharing may be on again when the worker looks, so the switch alone cannot tell it to stop: a
  // job belongs to the period of sharing in which it was queued.
  EXPECT_EQ(taken.wait(), ShareOutcome::Off);
  EXPECT_EQ(share_and_wait(), ShareOutcome::Posted);
  EXPECT_EQ(poster_->posts().size(), 1u);
}

TEST_F(SharingTest, ALinkDeletedMeanwhileSwitchesSharingOff) {
  ASSERT_TRUE(set_sharing(core(), true));
  ASSERT_TRUE(store_->delete_secret(kWebhookKey));
  // The worker reads the link anew for a job, so a deletion shows at the next roll, which is
  // answered Off and not Failed.
  EXPECT_EQ(share_and_wait(), ShareOutcome::Off);
  EXPECT_FALSE(discord_status(core()).sharing);
  EXPECT_TRUE(poster_->posts().empty());
}

TEST_F(SharingTest, AnInvalidStoredLinkSwitchesSharingOff) {
  ASSERT_TRUE(set_sharing(core(), true));
  // Writing straight to the store goes round the check made on saving, so the worker has to
  // validate what it reads.
  ASSERT_TRUE(store_->set_secret(kWebhookKey, "https://example.com/api/webhooks/1/t"));
  EXPECT_EQ(share_and_wait(), ShareOutcome::Off);
  std::lock_guard lock(core().mutex);
  EXPECT_FALSE(core().state.on);
}

TEST_F(SharingTest, GoneSwitchesSharingOffAndAnswersTheOthersOff) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->answer(WebhookResponse{404});
  poster_->hold();
  auto first = share();
  ASSERT_TRUE(poster_->wait_started(1));
  auto queued = share();
  poster_->release();
  EXPECT_EQ(first.wait(), ShareOutcome::Gone);
  // The second roll is not sent to a webhook just reported gone; the script's default 204 would
  // have made it Posted.
  EXPECT_EQ(queued.wait(), ShareOutcome::Off);
  EXPECT_FALSE(discord_status(core()).sharing);
}

TEST_F(SharingTest, StoppingAtExitAnswersOffAndTheDestructorJoinsTheWorker) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto taken = share();
  ASSERT_TRUE(poster_->wait_started(1));
  auto queued = share();
  stop_share_worker(core());
  stop_share_worker(core());  // the same as once
  EXPECT_EQ(queued.wait(), ShareOutcome::Off);
  EXPECT_EQ(share_and_wait(), ShareOutcome::Off);
  EXPECT_FALSE(set_sharing(core(), true));
  // The destructor waits for the post in progress, whose requester hears it.
  std::thread releaser([&] {
    // The pause lets reset() below begin its wait first, so that the release happens while the
    // destructor is joining.
    std::this_thread::sleep_for(100ms);
    poster_->release();
  });
  sharing_.reset();
  EXPECT_TRUE(taken.answered());
  EXPECT_EQ(taken.wait(), ShareOutcome::Posted);
  releaser.join();
}

TEST_F(SharingTest, TheDestructorJoinsAnIdleWorkerAtOnce) {
  const auto started = std::chrono::steady_clock::now();
  // Nothing is queued, so the destructor must wake the waiting worker itself.
  sharing_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(SharingTest, WithoutAWorkerRollsAreAnsweredOffAtOnce) {
  sharing_.reset();
  // The starter returns no thread, as when one cannot be created; the object is built all the
  // same, only without a worker.
  start([](std::function<void()>) { return std::optional<std::thread>(); });
  EXPECT_FALSE(sharing_->has_worker());
  EXPECT_FALSE(set_sharing(core(), true));
  // No lock is needed, as there is no worker to share the state with.
  core().state.on = true;  // even if it were on, nothing may wait for ever
  auto pending = share();
  EXPECT_TRUE(pending.answered());
  EXPECT_EQ(pending.wait(), ShareOutcome::Off);
}

}  // namespace
}  // namespace dicewick::share
