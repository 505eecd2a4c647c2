/*
 * Settles a link request in two steps: evaluate_link_request judges it against the shared Links
 * state, then apply_link_outcome shows the popover or queues the roll. Both entry points judge
 * while holding links.mutex and act after releasing it. A request that comes before the links are
 * ready waits in a single slot, which release_start_up_request empties.
 */
#include "links/link_handling.hpp"

#include <mutex>
#include <optional>
#include <utility>

#include "platform/elapsed.hpp"
#include "shell/pending/pending.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::links {

namespace {

using shell::pending::PendingRoll;

// With no earlier instant there is nothing to wait for, so the first request passes.
bool at_least(const std::optional<platform::Instant>& since, platform::Instant now, std::chrono::milliseconds wait) {
  return !since || platform::elapsed(*since, now) >= wait;
}

PendingRoll not_understood() { return PendingRoll{PendingRoll::Kind::NotUnderstood, {}, {}, {}}; }

LinkOutcome pending(PendingRoll roll) { return LinkOutcome{LinkOutcome::Kind::Pending, std::move(roll)}; }

}  // namespace

LinkOutcome evaluate_link_request(Links& links, const LinkRequest& request, std::size_t length, platform::Instant now) {
  const bool rolls = request.kind != LinkRequest::Kind::Open;
  if (rolls && links.allow_links) {
    // A refused request leaves both instants alone, so repeats do not prolong the wait: after one
    // accepted at 0 ms, one at 200 ms is ignored and one at 300 ms passes.
    if (!at_least(links.last_roll_link_at, now, kRollThrottle)) return LinkOutcome{};
    links.last_roll_link_at = now;
    // A roll holds off the next open, but an open does not hold off a roll. Requests that end as
    // not understood use up the throttle too.
    links.last_open_at = now;
    switch (request.kind) {
      case LinkRequest::Kind::Roll: return pending(PendingRoll{PendingRoll::Kind::Roll, {}, {}, request.text});
      case LinkRequest::Kind::Favorite:
        if (auto id = find_favorite_id(links, request.text)) {
          return pending(PendingRoll{PendingRoll::Kind::Favorite, *id, shell::pending::RollSource::Link, {}});
        }
        links.last_error = std::pair{LinkError::UnknownFavorite, length};
        return pending(not_understood());
      default: links.last_error = std::pair{request.error, length}; return pending(not_understood());
    }
  }
  // Opens, and with links switched off every request: only show the popover.
  if (!at_least(links.last_open_at, now, kOpenThrottle)) return LinkOutcome{};
  links.last_open_at = now;
  return LinkOutcome{LinkOutcome::Kind::OpenPopover, {}};
}

void apply_link_outcome(App& app, const LinkOutcome& outcome) {
  switch (outcome.kind) {
    case LinkOutcome::Kind::OpenPopover: {
      auto window = app.popover();
      if (!window) return;
      auto visible = window.value()->is_visible();
      // If visibility cannot be determined, the window is left as it is.
      if (visible && !visible.value()) (void)shell::popover::show_popover_window(app);
      return;
    }
    case LinkOutcome::Kind::Pending: shell::pending::queue_pending_roll(app, outcome.roll); return;
    case LinkOutcome::Kind::Ignored:
    case LinkOutcome::Kind::Queued: return;
  }
}

void handle_link_request(App& app, LinkRequest request, std::size_t length) {
  LinkOutcome outcome{LinkOutcome::Kind::Queued, {}};
  {
    auto& links = app.states.get<Links>();
    std::lock_guard lock(links.mutex);
    const platform::Instant now = app.desktop.clock().now();
    if (links.ready) {
      outcome = evaluate_link_request(links, request, length, now);
    } else {
      links.queued = std::pair{std::move(request), length};  // an earlier held request is dropped
    }
  }
  apply_link_outcome(app, outcome);
}

void release_start_up_request(App& app) {
  std::optional<LinkOutcome> outcome;
  {
    auto& links = app.states.get<Links>();
    std::lock_guard lock(links.mutex);
    const platform::Instant now = app.desktop.clock().now();
    if (!links.ready) {
      // Set under the same lock that empties the slot, so a request arriving meanwhile is either
      // held in time to be taken here or finds the links ready. A second call changes nothing.
      links.ready = true;
      if (auto held = std::exchange(links.queued, std::nullopt)) {
        outcome = evaluate_link_request(links, held->first, held->second, now);
      }
    }
  }
  if (outcome) apply_link_outcome(app, *outcome);
}

}  // namespace dicewick::links
