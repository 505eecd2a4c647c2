#pragma once
// What the page's sharing commands do, on the sharing state. The secret
// store and the network are only ever called without the sharing mutex, and
// off the main thread.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "share/rolled_dice.hpp"
#include "share/sharing.hpp"

namespace dicewick::share {

struct DiscordStatus {
  bool saved = false;    // a usable link is stored
  bool sharing = false;  // sharing is on
  std::string name;
};

// The answers of send_discord_test, in code order.
enum class TestOutcome : std::uint8_t { Sent, NoWebhook, TooSoon, Failed, Gone };
const char* test_outcome_word(TestOutcome outcome);

inline constexpr const char* kTestMessage = "Dicewick is connected. Rolls appear here while Share is on.";
inline constexpr const char* kInvalid = "invalid";
inline constexpr const char* kStoreFailed = "store_failed";

// A missing link and a store failure both count as not usable.
bool link_is_usable(ShareCore& core);

// Switches sharing off when the link is no longer usable.
DiscordStatus discord_status(ShareCore& core);
// "invalid" or "store_failed". Always leaves sharing off (unless invalid).
Status save_discord_webhook(ShareCore& core, std::string_view link);
// "store_failed". Sharing is off afterwards.
Status remove_discord_webhook(ShareCore& core);
// Whether sharing is on afterwards.
bool set_sharing(ShareCore& core, bool on);
// The name used from now on; the caller has stored it first.
void set_display_name(ShareCore& core, std::string name);
// Posts the test message at once (not queued; counts in the rate window).
TestOutcome send_discord_test(ShareCore& core);
// Checks the roll, builds its message and queues it; `reply` hears the
// outcome, at once when the roll is refused, else when the worker is done.
void share_roll(ShareCore& core, const RolledDice& roll, ShareReply reply);

}  // namespace dicewick::share
