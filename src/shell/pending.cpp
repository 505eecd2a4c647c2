/*
 * Hands a roll to the page through a single slot. Queueing fills the slot, brings the popover
 * forward and emits an event that carries no roll; the page then fetches it with the
 * take_pending_roll command, which empties the slot and answers JSON. Both sides lock the same
 * mutex.
 */
#include "shell/pending.hpp"

#include <mutex>
#include <utility>

#include "core/json.hpp"
#include "shell/popover_window.hpp"

namespace dicewick::shell::pending {

void queue_pending_roll(App& app, PendingRoll roll) {
  {
    // The lock ends with this block, so the window calls below run without holding the mutex.
    auto& state = app.states.get<PendingRolls>();
    std::lock_guard lock(state.mutex);
    state.slot = PendingRolls::Slot{std::move(roll), app.desktop.clock().now()};
  }
  // Shown (and focused) again even when visible: the page must come forward.
  (void)popover::show_popover_window(app);
  if (auto window = app.popover()) (void)window.value()->emit(kPendingRollEvent, "null");
}

std::optional<PendingRoll> take_pending_roll(App& app) {
  auto& state = app.states.get<PendingRolls>();
  std::lock_guard lock(state.mutex);
  const platform::Instant now = app.desktop.clock().now();
  // Emptied before the age test, so a stale roll is dropped for good rather than found again by
  // the next take.
  auto slot = std::exchange(state.slot, std::nullopt);
  if (!slot) return std::nullopt;
  // A clock that reads earlier than the stored instant counts as no wait.
  const auto waited = now > slot->stored_at ? now - slot->stored_at : platform::Instant::duration::zero();
  if (waited > kPendingRollMaxAge) return std::nullopt;
  return std::move(slot->roll);
}

std::string pending_roll_json(const std::optional<PendingRoll>& roll) {
  if (!roll) return "null";
  Json answer = Json::object();
  switch (roll->kind) {
    case PendingRoll::Kind::Favorite:
      answer["kind"] = "favorite";
      answer["id"] = roll->id;
      answer["source"] = roll->source == RollSource::Shortcut ? "shortcut" : "link";
      break;
    case PendingRoll::Kind::Roll:
      answer["kind"] = "roll";
      answer["expression"] = roll->expression;
      break;
    case PendingRoll::Kind::NotUnderstood: answer["kind"] = "not_understood"; break;
  }
  return to_compact(answer);
}

void register_commands(dispatch::CommandTable& table) {
  table.add("take_pending_roll", dispatch::Runs::Main, [](App& app, dispatch::Call& call) {
    // Taking is destructive: a second call before another roll is queued answers null.
    const auto roll = take_pending_roll(app);
    dispatch::respond(call, roll ? dispatch::Answer::json_text(pending_roll_json(roll)) : dispatch::Answer::null());
  });
}

}  // namespace dicewick::shell::pending
