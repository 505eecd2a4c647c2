#pragma once
// The one-slot mailbox of rolls requested from outside the page. The page
// hears "pending-roll" and takes the roll with take_pending_roll.
#include <chrono>
#include <optional>
#include <string>

#include "runtime/app.hpp"
#include "runtime/commands.hpp"
#include "shell/pending/state.hpp"

namespace dicewick::shell::pending {

inline constexpr const char* kPendingRollEvent = "pending-roll";
// A roll older than this is not handed over.
inline constexpr std::chrono::seconds kPendingRollMaxAge{5};

// Stores the roll (replacing one not taken), shows the popover and tells the
// page. Window and event failures are ignored; the roll stays in the slot.
void queue_pending_roll(App& app, PendingRoll roll);

// Empties the slot; answers its roll unless it waited too long.
std::optional<PendingRoll> take_pending_roll(App& app);

// {"kind":"favorite","id":…,"source":"link"|"shortcut"}, {"kind":"roll",
// "expression":…}, {"kind":"not_understood"}, or null.
std::string pending_roll_json(const std::optional<PendingRoll>& roll);

// take_pending_roll
void register_commands(CommandTable& table);

}  // namespace dicewick::shell::pending
