#pragma once
// What a roll link or command-line request may do: the links switch, the two
// throttles, the favourite lookup and the hand-over to the page. Nothing is
// rolled here; the page rolls.
#include <chrono>
#include <cstddef>

#include "links/link_request.hpp"
#include "links/links_state.hpp"
#include "runtime/app.hpp"
#include "shell/pending/state.hpp"

namespace dicewick::links {

// Accepted roll-type requests are at least this far apart...
inline constexpr std::chrono::milliseconds kRollThrottle{300};
// ...and any accepted request holds off the next open for this long.
inline constexpr std::chrono::milliseconds kOpenThrottle{1000};

struct LinkOutcome {
  enum class Kind { Pending, OpenPopover, Ignored, Queued };
  Kind kind = Kind::Ignored;
  shell::pending::PendingRoll roll;  // Pending only
};

// Decides about one request and updates the throttles and the last error.
// Call with `links.mutex` held; acts on nothing.
LinkOutcome evaluate_link_request(Links& links, const LinkRequest& request, std::size_t length, platform::Instant now);

// Shows a hidden popover, or hands a roll to the page. Takes no lock of ours
// while a window is touched.
void apply_link_outcome(App& app, const LinkOutcome& outcome);

// Holds the request while start-up runs, else evaluates it; then acts.
void handle_link_request(App& app, LinkRequest request, std::size_t length);

// The end of start-up: marks the links ready and judges the request held
// back until now (once, with the switch, index and clock as they stand).
void release_start_up_request(App& app);

}  // namespace dicewick::links
