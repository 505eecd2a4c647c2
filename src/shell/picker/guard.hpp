#pragma once
// Keeps the popover open while a native file or colour picker that the page
// opened holds the focus, and hides it afterwards when the picker ended
// without giving the focus back.
#include <chrono>
#include <cstdint>

#include "runtime/app.hpp"
#include "runtime/commands.hpp"
#include "shell/picker/state.hpp"

namespace dicewick::shell::picker {

// How long a picker may keep the popover open.
std::chrono::seconds time_limit(PickerKind kind);

// The page reports a picker opened or closed.
void set_picker_open(App& app, bool open, PickerKind kind);

// Hooks of the popover's show, hide and focus handling.
void clear_picker_record(App& app);
bool picker_keeps_popover(App& app);
void picker_focus_returned(App& app);

// The watchdogs' checks, run on the main thread when their timers fire.
void recheck_after_picker(App& app, std::uint64_t generation);
void recheck_popover_focus(App& app);

// Adds set_picker_open.
void register_commands(CommandTable& table);

}  // namespace dicewick::shell::picker
