/*
 * Runs the queue behind shared rolls: a single worker takes the oldest job, checks that it may
 * still go out, posts it and answers its reply. Callers and worker meet only in ShareState, under
 * the core's mutex. The generation number voids a job the worker has already taken out of the
 * queue, and `stopped` ends the worker.
 */
#include "share/sharing.hpp"

#include <pthread.h>

#include "share/webhook_link.hpp"

namespace dicewick::share {

std::optional<std::string> usable_link(platform::SecretStore& store) {
  auto stored = store.get_secret(kWebhookKey);
  if (!stored || !stored.value()) return std::nullopt;
  // Validated on every read, not only when saved, so a stored text that is no webhook link is
  // never posted to.
  return validate_webhook_url(*stored.value());
}

const char* share_outcome_word(ShareOutcome outcome) {
  switch (outcome) {
    case ShareOutcome::Posted: return "posted";
    case ShareOutcome::Off: return "off";
    case ShareOutcome::Dropped: return "dropped";
    case ShareOutcome::SlowedDown: return "slowed_down";
    case ShareOutcome::Failed: return "failed";
    case ShareOutcome::Gone: return "gone";
  }
  return "failed";
}

std::chrono::nanoseconds age_of(Instant then, Instant now) {
  // With `then` at 12 s and `now` at 10 s the age is 0, not -2 s.
  if (then >= now) return std::chrono::nanoseconds(0);
  return now - then;
}

// Refused attempts are not recorded, so retrying does not prolong the wait. With posts admitted at
// 0, 1, 2, 3 and 4 s, a sixth at 9 s finds the window full; at 10 s the first entry has reached
// kRateWindow, is removed, and the post is admitted.
Admission admit_post(RateWindow& rate, Instant now) {
  if (rate.cooldown_until && now < *rate.cooldown_until) return Admission::Cooldown;
  // An instant from a clock that went back has age zero and stops the pruning.
  while (!rate.recent.empty() && age_of(rate.recent.front(), now) >= kRateWindow) rate.recent.pop_front();
  if (rate.recent.size() >= kPostsPerWindow) return Admission::WindowFull;
  rate.recent.push_back(now);
  return Admission::Admitted;
}

void stop_sharing(ShareState& state) {
  state.on = false;
  ++state.generation;
  std::deque<ShareJob> queued;
  // The replies run while the caller holds the mutex, so their callbacks must not lock it again.
  queued.swap(state.queue);
  for (auto& job : queued) job.reply.send(ShareOutcome::Off);
}

PostOutcome post_share(ShareCore& core, const std::string& link, const WebhookMessage& message) {
  const PostOutcome outcome = classify_response(core.poster->post(link, message));
  // Read after the post, so a pause counts from the answer: a 3 s pause received at 100 s refuses
  // posts until 103 s.
  const Instant now = core.clock->now();
  std::lock_guard lock(core.mutex);
  if (outcome.kind == PostKind::Gone) stop_sharing(core.state);
  if (outcome.kind == PostKind::RateLimited) core.state.rate.cooldown_until = now + outcome.pause;
  return outcome;
}

namespace {

ShareOutcome outcome_of_post(PostKind kind) {
  switch (kind) {
    case PostKind::Posted: return ShareOutcome::Posted;
    case PostKind::Gone: return ShareOutcome::Gone;
    case PostKind::RateLimited: return ShareOutcome::SlowedDown;
    case PostKind::Failed: break;
  }
  return ShareOutcome::Failed;
}

ShareOutcome send_job(ShareCore& core, const ShareJob& job) {
  // A job that waited too long, for example behind slow posts, fails instead of appearing in the
  // chat late.
  if (age_of(job.enqueued_at, core.clock->now()) >= kJobLifetime) return ShareOutcome::Failed;
  const auto link = usable_link(*core.store);
  if (!link) {
    std::lock_guard lock(core.mutex);
    stop_sharing(core.state);
    return ShareOutcome::Off;
  }
  {
    std::lock_guard lock(core.mutex);
    // Checked after the store call, which may be slow. `on` alone is not enough: after off and on
    // again it is true, but a job from generation 4 no longer matches generation 6.
    if (!core.state.on || core.state.generation != job.generation) return ShareOutcome::Off;
  }
  return outcome_of_post(post_share(core, *link, job.message).kind);
}

}  // namespace

void share_worker(std::shared_ptr<ShareCore> core) {
  for (;;) {
    std::unique_lock lock(core->mutex);
    // The condition is tested before waiting, so a job queued while the worker was posting is not
    // missed.
    core->wake.wait(lock, [&] { return core->state.stopped || !core->state.queue.empty(); });
    if (core->state.stopped) {
      // Unanswered jobs answer Off as they go.
      std::deque<ShareJob> left;
      left.swap(core->state.queue);
      // Unlocking before `left` is destroyed lets the Off replies run without the mutex.
      lock.unlock();
      return;
    }
    ShareJob job = std::move(core->state.queue.front());
    core->state.queue.pop_front();
    lock.unlock();
    // If send_job throws, the reply is still unsent and answers Off when `job` is destroyed.
    job.reply.send(send_job(*core, job));
  }
}

void stop_share_worker(ShareCore& core) {
  std::lock_guard lock(core.mutex);
  core.state.stopped = true;
  stop_sharing(core.state);
  core.wake.notify_all();
}

std::optional<std::thread> start_worker_thread(std::function<void()> body) {
  try {
    return std::thread([body = std::move(body)] {
      // Linux allows 15 characters in a thread name and refuses longer ones; this one has 14.
      pthread_setname_np(pthread_self(), kWorkerThreadName);
      body();
    });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// The thread holds its own reference to the core and never uses `this`. An exception leaving the
// thread's body would end the whole program, hence the catch-all.
Sharing::Sharing(std::shared_ptr<ShareCore> core, const ThreadStarter& start_thread) : core_(std::move(core)) {
  auto worker = start_thread([core = core_] {
    try {
      share_worker(core);
    } catch (...) {
      // A worker that ends by a failure leaves nobody to answer: every
      // later roll is answered Off instead of waiting.
      stop_share_worker(*core);
    }
  });
  if (!worker) {
    stop_share_worker(*core_);
    return;
  }
  worker_ = std::move(worker);
}

Sharing::~Sharing() {
  // Must come before the join, which would otherwise wait for a worker that is never told to end.
  stop_share_worker(*core_);
  std::optional<std::thread> worker;
  {
    std::lock_guard lock(worker_mutex_);
    worker.swap(worker_);
  }
  if (worker && worker->joinable()) worker->join();
}

// Tells whether a thread was started, not whether it still runs: one that ended by a failure still
// counts.
bool Sharing::has_worker() {
  std::lock_guard lock(worker_mutex_);
  return worker_.has_value();
}

std::shared_ptr<Sharing> start_sharing(ShareServices services, std::string display_name,
                                       const ThreadStarter& start_thread) {
  auto core = std::make_shared<ShareCore>();
  core->store = std::move(services.store);
  core->poster = std::move(services.poster);
  core->clock = std::move(services.clock);
  // No lock is needed yet, as the worker starts only in the constructor below.
  core->state.name = std::move(display_name);
  return std::make_shared<Sharing>(std::move(core), start_thread);
}

}  // namespace dicewick::share
