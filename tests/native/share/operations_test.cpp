/*
 * Exercises the operations on the sharing state, from reading the status to sending the test
 * message, with the fixture's in-memory store, scripted poster and hand-moved clock. The tests
 * look at an operation's result, at the switch in core().state, at the stored link and at what
 * reached the poster. Sharing starts switched off, so a test that needs rolls to be posted
 * switches it on first. The last test uses no fixture and pins the words for the outcome codes.
 */
#include "share/operations.hpp"

#include <gtest/gtest.h>

#include "share_fixture.hpp"

namespace dicewick::share {
namespace {

using namespace std::chrono_literals;
using testing::d20_roll;
using testing::kLink;
using testing::SharingTest;

TEST_F(SharingTest, StatusSeesALinkDeletedOutsideTheProgram) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto taken = share();
  ASSERT_TRUE(poster_->wait_started(1));
  auto queued = share();
  ASSERT_TRUE(store_->delete_secret(kWebhookKey));
  // The worker is still held inside the first post here, so it is the status call itself that
  // finds the link missing, switches sharing off and answers the queued roll.
  const auto status = discord_status(core());
  EXPECT_FALSE(status.saved);
  EXPECT_FALSE(status.sharing);
  EXPECT_EQ(queued.wait(), ShareOutcome::Off);
  // The worker has to get out of the held post, since the fixture's teardown joins it.
  poster_->release();
}

TEST_F(SharingTest, StatusCountsAFailingStoreAsNoLink) {
  ASSERT_TRUE(set_sharing(core(), true));
  store_->failing = true;
  const auto status = discord_status(core());
  EXPECT_FALSE(status.saved);
  EXPECT_FALSE(status.sharing);
  EXPECT_EQ(status.name, "");
}

TEST_F(SharingTest, SavingALink) {
  // Sharing is on from the start so that the checks can tell a save that leaves the switch alone
  // from one that turns it off.
  ASSERT_TRUE(set_sharing(core(), true));
  // An invalid link changes nothing, not even the switch.
  EXPECT_EQ(save_discord_webhook(core(), "https://example.com/x").error().message, "invalid");
  EXPECT_TRUE(core().state.on);
  EXPECT_EQ(store_->stored(kWebhookKey), kLink);
  // A valid one is stored trimmed, and leaves sharing off.
  const std::string other = "https://discordapp.com/api/webhooks/9/other";
  EXPECT_TRUE(save_discord_webhook(core(), "  " + other + "\n"));
  EXPECT_EQ(store_->stored(kWebhookKey), other);
  EXPECT_FALSE(core().state.on);
  // A store that cannot write: "store_failed", the old link as it was.
  store_->failing = true;
  EXPECT_EQ(save_discord_webhook(core(), kLink).error().message, "store_failed");
  store_->failing = false;
  EXPECT_EQ(store_->stored(kWebhookKey), other);
}

TEST_F(SharingTest, RemovingALinkTwiceSucceedsBothTimes) {
  ASSERT_TRUE(set_sharing(core(), true));
  EXPECT_TRUE(remove_discord_webhook(core()));
  EXPECT_FALSE(core().state.on);
  EXPECT_TRUE(remove_discord_webhook(core()));
  // The result says whether sharing is now on, not whether the call worked: without a link it
  // stays off.
  EXPECT_FALSE(set_sharing(core(), true));
  store_->failing = true;
  EXPECT_EQ(remove_discord_webhook(core()).error().message, "store_failed");
}

TEST_F(SharingTest, SwitchingOnAgainKeepsTheQueue) {
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->hold();
  auto taken = share();
  ASSERT_TRUE(poster_->wait_started(1));
  auto queued = share();
  // Queued rolls are answered Off only when sharing goes off. A repeated switch-on must not count
  // as off and on again, or the waiting roll would be lost.
  EXPECT_TRUE(set_sharing(core(), true));
  EXPECT_FALSE(queued.answered());
  poster_->release();
  EXPECT_EQ(taken.wait(), ShareOutcome::Posted);
  EXPECT_EQ(queued.wait(), ShareOutcome::Posted);
}

TEST_F(SharingTest, TheTestMessage) {
  // Sharing off: it is still posted, without a name and without escaping.
  set_display_name(core(), "Ann");
  EXPECT_EQ(send_discord_test(core()), TestOutcome::Sent);
  ASSERT_EQ(poster_->posts().size(), 1u);
  EXPECT_EQ(poster_->posts()[0].second, "Dicewick is connected. Rolls appear here while Share is on.");
  // Five in ten seconds; the sixth is too soon and not posted.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(send_discord_test(core()), TestOutcome::Sent);
  EXPECT_EQ(send_discord_test(core()), TestOutcome::TooSoon);
  EXPECT_EQ(poster_->posts().size(), 5u);
  // Ten seconds empty the window of its five posts. The next two are really sent, making seven:
  // one gets no response at all, the other a 429 that starts a pause of two seconds.
  clock_->advance(10s);
  poster_->answer(std::nullopt);
  EXPECT_EQ(send_discord_test(core()), TestOutcome::Failed);
  poster_->answer(WebhookResponse{429, 2.0});
  EXPECT_EQ(send_discord_test(core()), TestOutcome::TooSoon);
  EXPECT_EQ(send_discord_test(core()), TestOutcome::TooSoon);  // the pause, without posting
  EXPECT_EQ(poster_->posts().size(), 7u);
  clock_->advance(2s);
  ASSERT_TRUE(set_sharing(core(), true));
  poster_->answer(WebhookResponse{404});
  EXPECT_EQ(send_discord_test(core()), TestOutcome::Gone);
  EXPECT_FALSE(core().state.on);
  ASSERT_TRUE(remove_discord_webhook(core()));
  EXPECT_EQ(send_discord_test(core()), TestOutcome::NoWebhook);
}

TEST_F(SharingTest, TheDisplayNameGoesInFront) {
  ASSERT_TRUE(set_sharing(core(), true));
  set_display_name(core(), "Ann");
  EXPECT_EQ(share_and_wait(), ShareOutcome::Posted);
  // The default roll is 12, and 12 + 5 gives the 17.
  EXPECT_EQ(poster_->posts().back().second, "Ann rolled Attack (1d20+5): 17  [12] + 5");
}

// The codes are cast from plain integers, so reordering or inserting an enumerator fails here even
// if its word is still right.
TEST(ShareOutcomeWords, InCodeOrder) {
  const char* words[] = {"posted", "off", "dropped", "slowed_down", "failed", "gone"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(share_outcome_word(static_cast<ShareOutcome>(i)), words[i]);
  const char* tests[] = {"sent", "no_webhook", "too_soon", "failed", "gone"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(test_outcome_word(static_cast<TestOutcome>(i)), tests[i]);
}

}  // namespace
}  // namespace dicewick::share
