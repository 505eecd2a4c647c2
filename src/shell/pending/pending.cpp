/*
 * Stores one requested roll with its time, shows the popover and signals the page, which collects
 * the roll through the take_pending_roll command. The event has no payload, so the slot stays the
 * only source of the roll, and its mutex guards both storing and taking.
 */
#include "shell/pending/pending.hpp"

#include <mutex>
#include <utility>

#include "base/json.hpp"
#include "platform/elapsed.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::pending {

void queue_pending_roll(App& app, PendingRoll roll) {
  {
    auto& state = app.states.get<PendingRolls>();
    std::lock_guard lock(state.mutex);
    // The time is taken anew for each roll, so a replacement gets the full waiting time.
    state.slot = PendingRolls::Slot{std::move(roll), app.desktop.clock().now()};
  }
  // Shown (and focused) again even when visible: the page must come forward.
  (void)popover::show_popover_window(app);
  if (auto window = app.popover()) (void)window.value()->emit(kPendingRollEvent, nullptr);
}

std::optional<PendingRoll> take_pending_roll(App& app) {
  auto& state = app.states.get<PendingRolls>();
  std::lock_guard lock(state.mutex);
  const platform::Instant now = app.desktop.clock().now();
  auto slot = std::exchange(state.slot, std::nullopt);
  if (!slot) return std::nullopt;
  // Exactly 5 s still passes; anything longer is dropped, and the slot is already empty by then.
  if (platform::elapsed(slot->stored_at, now) > kPendingRollMaxAge) return std::nullopt;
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

void register_commands(CommandTable& table) {
  table.add("take_pending_roll", channel::Runs::Main, [](App& app, platform::Call& call) {
    const auto roll = take_pending_roll(app);
    // An empty take is answered here, so pending_roll_json gets a roll whenever this command calls
    // it.
    channel::respond(call, roll ? platform::Answer::json_text(pending_roll_json(roll)) : platform::Answer::null());
  });
}

}  // namespace dicewick::shell::pending
