/*
 * Gives the sharing tests a complete Sharing object whose surroundings they control. A roll goes
 * from share() through share_roll to the worker thread, which calls ScriptedPoster, and the
 * outcome comes back through a Pending. Holding the poster's gate keeps the worker busy, so that
 * later rolls stay queued while the test acts.
 */
#pragma once
// The sharing state on a clock the test moves, a secret store in memory and
// a poster that answers from a script and can hold a post until released.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_gate.hpp"
#include "platform/fake/fake_secret_store.hpp"
#include "share/operations.hpp"
#include "share/webhook_link.hpp"

namespace dicewick::share::testing {

using namespace std::chrono_literals;

inline const std::string kLink = "https://discord.com/api/webhooks/7/secret-token";

using platform::fake::Gate;

class ScriptedPoster final : public WebhookPoster {
 public:
  std::optional<WebhookResponse> post(const std::string& link, const WebhookMessage& message) override {
    {
      // The post is recorded before the gate, so a held one already shows in posts(). The lock
      // ends before the gate: a worker waiting there with it would block the test's calls to
      // posts() and answer().
      std::lock_guard lock(mutex_);
      posts_.push_back({link, message.content});
    }
    gate_.pass();
    std::lock_guard lock(mutex_);
    // With the script used up, a post succeeds with 204, so tests script only the unusual answers.
    if (answers_.empty()) return WebhookResponse{204};
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  void answer(std::optional<WebhookResponse> next) {
    std::lock_guard lock(mutex_);
    answers_.push_back(next);
  }
  void hold() { gate_.hold(); }
  void release() { gate_.release(); }
  // Waits until `count` posts have started.
  bool wait_started(int count) { return gate_.wait_passed(count); }
  std::vector<std::pair<std::string, std::string>> posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  mutable std::mutex mutex_;
  Gate gate_;
  std::deque<std::optional<WebhookResponse>> answers_;
  std::vector<std::pair<std::string, std::string>> posts_;
};

// A roll's outcome, once it has come.
class Pending {
 public:
  ShareReply reply() {
    // The reply shares ownership of the promise, so it stays usable wherever this Pending is moved
    // or copied. It may be called once only, as a second set_value throws.
    auto promise = std::make_shared<std::promise<ShareOutcome>>();
    future_ = promise->get_future().share();
    return ShareReply([promise](ShareOutcome outcome) { promise->set_value(outcome); });
  }
  // Needs reply() to have been called, since a default future has no state to ask.
  bool answered() const { return future_.wait_for(0s) == std::future_status::ready; }
  std::optional<ShareOutcome> wait(std::chrono::milliseconds limit = 5000ms) const {
    // The limit turns a lost answer into an empty result instead of a test that hangs.
    if (future_.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return future_.get();
  }

 private:
  std::shared_future<ShareOutcome> future_;
};

inline RolledDice d20_roll(std::uint32_t value = 12) {
  return RolledDice{"Attack", "1d20+5", persist::RollMode::Normal, {value}};
}

class SharingTest : public ::testing::Test {
 protected:
  void start(const ThreadStarter& starter = start_worker_thread) {
    sharing_ = start_sharing({store_, poster_, clock_}, "", starter);
  }
  void SetUp() override {
    // This write is the first passage through the store's gate; a test that counts passages relies
    // on that.
    ASSERT_TRUE(store_->set_secret(kWebhookKey, kLink));
    start();
  }
  ShareCore& core() { return sharing_->core(); }
  Pending share(const RolledDice& roll = d20_roll()) {
    Pending pending;
    share_roll(core(), roll, pending.reply());
    return pending;
  }
  ShareOutcome share_and_wait(const RolledDice& roll = d20_roll()) {
    return share(roll).wait().value_or(ShareOutcome::Failed);
  }

  std::shared_ptr<platform::fake::FakeSecretStore> store_ = std::make_shared<platform::fake::FakeSecretStore>();
  std::shared_ptr<ScriptedPoster> poster_ = std::make_shared<ScriptedPoster>();
  std::shared_ptr<platform::fake::FakeClock> clock_ = std::make_shared<platform::fake::FakeClock>();
  // Declared last and so destroyed first: its destructor joins the worker while the fakes above
  // still exist.
  std::shared_ptr<Sharing> sharing_;
};

}  // namespace dicewick::share::testing
