/*
 * Carries out the page's sharing requests on the shared ShareCore. A test is posted on the calling
 * thread, while a roll is only checked and queued here, and the worker thread posts it later. Both
 * draw on the same rate window, so a test uses up room for rolls. Every change that must void
 * waiting rolls goes through stop_sharing, which moves the generation on.
 */
#include "share/operations.hpp"

#include "share/chat_message.hpp"
#include "share/webhook_link.hpp"

namespace dicewick::share {

const char* test_outcome_word(TestOutcome outcome) {
  switch (outcome) {
    case TestOutcome::Sent: return "sent";
    case TestOutcome::NoWebhook: return "no_webhook";
    case TestOutcome::TooSoon: return "too_soon";
    case TestOutcome::Failed: return "failed";
    case TestOutcome::Gone: return "gone";
  }
  return "failed";
}

bool link_is_usable(ShareCore& core) { return usable_link(*core.store).has_value(); }

DiscordStatus discord_status(ShareCore& core) {
  const bool usable = link_is_usable(core);
  std::lock_guard lock(core.mutex);
  // The check of `on` keeps repeated status requests from moving the generation on while sharing
  // is already off.
  if (!usable && core.state.on) stop_sharing(core.state);
  return DiscordStatus{usable, core.state.on, core.state.name};
}

Status save_discord_webhook(ShareCore& core, std::string_view link) {
  const auto valid = validate_webhook_url(link);
  if (!valid) return make_error(kInvalid);
  {
    // Stopping comes before the store is written, so a roll accepted for the old link is not
    // carried over to the new one: queued jobs are answered Off, and one the worker has just taken
    // fails the generation check in send_job. A failed write therefore leaves sharing off too.
    std::lock_guard lock(core.mutex);
    stop_sharing(core.state);
  }
  if (!core.store->set_secret(kWebhookKey, *valid)) return make_error(kStoreFailed);
  return {};
}

Status remove_discord_webhook(ShareCore& core) {
  {
    std::lock_guard lock(core.mutex);
    stop_sharing(core.state);
  }
  if (!core.store->delete_secret(kWebhookKey)) return make_error(kStoreFailed);
  return {};
}

bool set_sharing(ShareCore& core, bool on) {
  // The store is asked only when switching on; switching off works without it.
  const bool usable = on && link_is_usable(core);
  std::lock_guard lock(core.mutex);
  // Without a worker nothing would ever be posted: sharing stays off.
  if (usable && !core.state.stopped) {
    // Switching on when already on keeps the generation, so waiting jobs stay valid.
    core.state.on = true;
    return true;
  }
  stop_sharing(core.state);
  return false;
}

void set_display_name(ShareCore& core, std::string name) {
  std::lock_guard lock(core.mutex);
  core.state.name = std::move(name);
}

TestOutcome send_discord_test(ShareCore& core) {
  const auto link = usable_link(*core.store);
  if (!link) return TestOutcome::NoWebhook;
  {
    std::lock_guard lock(core.mutex);
    // The slot is taken before posting and is not given back when the post fails.
    if (admit_post(core.state.rate, core.clock->now()) != Admission::Admitted) return TestOutcome::TooSoon;
  }
  switch (post_share(core, *link, WebhookMessage{kTestMessage, kSuppressEmbeds}).kind) {
    case PostKind::Posted: return TestOutcome::Sent;
    case PostKind::Gone: return TestOutcome::Gone;
    case PostKind::RateLimited: return TestOutcome::TooSoon;
    case PostKind::Failed: break;
  }
  return TestOutcome::Failed;
}

void share_roll(ShareCore& core, const RolledDice& roll, ShareReply reply) {
  const Instant now = core.clock->now();
  std::unique_lock lock(core.mutex);
  ShareState& state = core.state;
  // Unlocks first, because the reply runs a callback from outside. `state` must not be touched
  // afterwards, so every use returns at once.
  const auto answer = [&](ShareOutcome outcome) {
    lock.unlock();
    reply.send(outcome);
  };
  if (!state.on || state.stopped) return answer(ShareOutcome::Off);
  // Built before admission, so a roll that does not fit its expression uses no slot in the rate
  // window.
  auto message = build_chat_message(roll, state.name);
  if (!message) return answer(ShareOutcome::Failed);
  switch (admit_post(state.rate, now)) {
    case Admission::Cooldown: return answer(ShareOutcome::SlowedDown);
    case Admission::WindowFull: return answer(ShareOutcome::Dropped);
    case Admission::Admitted: break;
  }
  if (state.queue.size() >= kMaxQueuedJobs) return answer(ShareOutcome::Dropped);
  // The job carries the current generation; send_job compares it later to see whether sharing was
  // stopped in between.
  state.queue.push_back(
      ShareJob{std::move(reply), WebhookMessage{std::move(*message), kSuppressEmbeds}, now, state.generation});
  core.wake.notify_one();
}

}  // namespace dicewick::share
