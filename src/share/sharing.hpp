#pragma once
// The sharing state: whether rolls are shared, under which name, the rate
// window, Discord's last pause, and the chat messages waiting for the one
// worker thread "dicewick-share", which posts them oldest first.
//
// One mutex guards all of ShareState. It is held only for short reads and
// changes: never across a secret-store call or a post, and never together
// with the stored files' lock.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.hpp"
#include "platform/secret_store.hpp"
#include "share/webhook_poster.hpp"

namespace dicewick::share {

using platform::Instant;

inline constexpr std::size_t kPostsPerWindow = 5;
inline constexpr std::chrono::seconds kRateWindow{10};
inline constexpr std::chrono::seconds kJobLifetime{10};
inline constexpr std::size_t kMaxQueuedJobs = 5;
inline constexpr const char* kWorkerThreadName = "dicewick-share";

// The answers of share_roll, in code order.
enum class ShareOutcome : std::uint8_t { Posted, Off, Dropped, SlowedDown, Failed, Gone };
const char* share_outcome_word(ShareOutcome outcome);

// The sending end of a one-answer channel. Sent at most once; dropped
// unanswered, it answers Off, so a waiter never waits for a job that is gone.
class ShareReply {
 public:
  ShareReply() = default;
  explicit ShareReply(std::function<void(ShareOutcome)> deliver) : deliver_(std::move(deliver)) {}
  ShareReply(ShareReply&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
  ShareReply& operator=(ShareReply&& other) noexcept {
    if (this != &other) {
      send(ShareOutcome::Off);
      deliver_ = std::exchange(other.deliver_, nullptr);
    }
    return *this;
  }
  ShareReply(const ShareReply&) = delete;
  ShareReply& operator=(const ShareReply&) = delete;
  ~ShareReply() { send(ShareOutcome::Off); }

  void send(ShareOutcome outcome) {
    if (auto deliver = std::exchange(deliver_, nullptr)) deliver(outcome);
  }

 private:
  std::function<void(ShareOutcome)> deliver_;
};

struct RateWindow {
  std::deque<Instant> recent;             // admitted posts, oldest first
  std::optional<Instant> cooldown_until;  // from Discord's last 429
};

struct ShareJob {
  ShareReply reply;
  WebhookMessage message;
  Instant enqueued_at;
  std::uint64_t generation = 0;
};

struct ShareState {
  std::string name;
  RateWindow rate;
  std::deque<ShareJob> queue;
  std::uint64_t generation = 0;  // moves on with every stop_sharing
  bool on = false;
  bool stopped = false;  // the worker was told to end, or never ran
};

struct ShareCore {
  std::shared_ptr<platform::SecretStore> store;
  std::shared_ptr<WebhookPoster> poster;
  std::shared_ptr<platform::Clock> clock;
  std::mutex mutex;
  ShareState state;
  std::condition_variable wake;
};

enum class Admission { Admitted, Cooldown, WindowFull };

// Mutex held. Admitted posts are recorded at once.
Admission admit_post(RateWindow& rate, Instant now);
// Mutex held: off, a new generation, every queued job answered Off.
void stop_sharing(ShareState& state);
// The stored link when it is usable: nothing for a missing or invalid link
// and for a store that fails. Called without the mutex.
std::optional<std::string> usable_link(platform::SecretStore& store);
// Posts without the mutex, then records Gone (sharing off) or a 429's pause.
PostOutcome post_share(ShareCore& core, const std::string& link, const WebhookMessage& message);
// The worker's body; returns once it sees `stopped`.
void share_worker(std::shared_ptr<ShareCore> core);
// Marks the worker stopped, switches sharing off and wakes it. Repeatable.
void stop_share_worker(ShareCore& core);

// Age of `then` at `now`; a clock that went back gives zero.
std::chrono::nanoseconds age_of(Instant then, Instant now);

// Starts the worker's thread, or gives nothing when it cannot be started.
using ThreadStarter = std::function<std::optional<std::thread>(std::function<void()> body)>;
std::optional<std::thread> start_worker_thread(std::function<void()> body);

// The managed state. Its destructor stops the worker and waits for it (at
// most one post, which the HTTPS client bounds to about five seconds).
class Sharing {
 public:
  Sharing(std::shared_ptr<ShareCore> core, const ThreadStarter& start_thread);
  ~Sharing();
  Sharing(const Sharing&) = delete;
  Sharing& operator=(const Sharing&) = delete;

  ShareCore& core() const { return *core_; }
  bool has_worker();

 private:
  std::shared_ptr<ShareCore> core_;
  std::mutex worker_mutex_;
  std::optional<std::thread> worker_;
};

struct ShareServices {
  std::shared_ptr<platform::SecretStore> store;
  std::shared_ptr<WebhookPoster> poster;
  std::shared_ptr<platform::Clock> clock;
};

// The start steps after the name has been read: the core with sharing off,
// and its worker. When the worker cannot start, the state says stopped, so
// every shared roll is answered Off at once instead of waiting for ever.
std::shared_ptr<Sharing> start_sharing(ShareServices services, std::string display_name,
                                       const ThreadStarter& start_thread = start_worker_thread);

}  // namespace dicewick::share
