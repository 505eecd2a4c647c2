// Sharing benchmark: posts through the real HTTPS client and the sharing
// worker to a local HTTPS server, and how fast share_roll answers when the
// rate window or Discord's pause refuses a roll. Prints figures; not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include "platform/fake/fake_secret_store.hpp"
#include "platform/posix/routed_https_client.hpp"
#include "share/operations.hpp"
#include "share/webhook_link.hpp"
#include "support/local_https_server.hpp"

using namespace dicewick;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

// The steady clock, moved on by hand so the rate window does not bind while
// the worker's own speed is measured.
class JumpingClock final : public platform::Clock {
 public:
  platform::Instant now() const override { return Steady::now() + offset_.load(); }
  void jump(std::chrono::nanoseconds by) { offset_ = offset_.load() + by; }

 private:
  std::atomic<std::chrono::nanoseconds> offset_{0ns};
};

const share::RolledDice kRoll{"Attack", "1d20+5", persist::RollMode::Normal, {12}};

share::ShareOutcome share_and_wait(share::ShareCore& core) {
  auto promise = std::make_shared<std::promise<share::ShareOutcome>>();
  auto future = promise->get_future();
  share::share_roll(core, kRoll, share::ShareReply([promise](share::ShareOutcome o) { promise->set_value(o); }));
  return future.get();
}

// Microseconds until share_roll answers, over `runs` calls.
void time_refusals(share::ShareCore& core, share::ShareOutcome expected, const char* what, int runs) {
  std::vector<double> micros;
  int wrong = 0;
  for (int i = 0; i < runs; ++i) {
    const auto started = Steady::now();
    if (share_and_wait(core) != expected) ++wrong;
    micros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - started).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("share_roll answering %-11s p50 %.1f us, p99 %.1f us, max %.1f us over %d calls%s\n", what,
              micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back(), runs,
              wrong ? " (some answers were not as expected)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int posts = argc > 1 ? std::atoi(argv[1]) : 200;
  auto certificates = testing::TestCertificates::make();
  testing::LocalHttpsServer server(certificates);
  if (!server.running()) {
    std::fprintf(stderr, "the local HTTPS server did not start\n");
    return 1;
  }
  auto client = std::make_shared<platform::posix::RoutedHttpsClient>(
      platform::posix::LocalRoute{server.port(), certificates->ca_file});
  auto poster = std::make_shared<share::HttpWebhookPoster>(client);
  const std::string link = "https://discord.com/api/webhooks/1/bench-token";

  // The poster alone.
  auto started = Steady::now();
  int posted = 0;
  for (int i = 0; i < posts; ++i) {
    posted += share::classify_response(poster->post(link, {"Attack (1d20+5): 17  [12] + 5", 4})).kind ==
              share::PostKind::Posted;
  }
  double seconds = std::chrono::duration<double>(Steady::now() - started).count();
  std::printf("poster alone: %d posts in %.2f s, %.0f posts/s\n", posted, seconds, posted / seconds);

  // Through share_roll and the worker, five rolls per window.
  auto store = std::make_shared<platform::fake::FakeSecretStore>();
  (void)store->set_secret(share::kWebhookKey, link);
  auto clock = std::make_shared<JumpingClock>();
  auto sharing = share::start_sharing({store, poster, clock}, "Ann");
  share::ShareCore& core = sharing->core();
  share::set_sharing(core, true);
  started = Steady::now();
  posted = 0;
  for (int i = 0; i < posts; ++i) {
    if (i % static_cast<int>(share::kPostsPerWindow) == 0) clock->jump(share::kRateWindow);
    posted += share_and_wait(core) == share::ShareOutcome::Posted;
  }
  seconds = std::chrono::duration<double>(Steady::now() - started).count();
  std::printf("share_roll through the worker: %d posts in %.2f s, %.0f posts/s\n", posted, seconds, posted / seconds);

  // A full window: refused at once, without touching the network.
  clock->jump(share::kRateWindow);
  for (std::size_t i = 0; i < share::kPostsPerWindow; ++i) (void)share_and_wait(core);
  const auto requests_before = server.requests().size();
  time_refusals(core, share::ShareOutcome::Dropped, "\"dropped\"", 1000);
  // Discord's pause.
  clock->jump(share::kRateWindow);
  server.script({testing::ScriptedReply{429, {{"Retry-After", "600"}}}});
  (void)share_and_wait(core);
  time_refusals(core, share::ShareOutcome::SlowedDown, "\"slowed_down\"", 1000);
  std::printf("requests sent while refusing: %zu\n", server.requests().size() - requests_before - 1);
  return 0;
}
