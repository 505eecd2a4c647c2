#pragma once
// The main global shortcut (toggles the popover) and what every global
// shortcut shares: classifying accelerator texts, registering them with the
// hot-key service, and the press handler.
#include <optional>
#include <string>
#include <string_view>

#include "platform/hotkeys.hpp"
#include "runtime/app.hpp"
#include "runtime/commands.hpp"
#include "shell/shortcut/state.hpp"

namespace dicewick::shell::shortcut {

struct AcceleratorClass {
  enum class Kind { Valid, Invalid, Reserved };
  Kind kind = Kind::Invalid;
  platform::HotKeyId id = 0;  // Valid only
};

// Unicode white space trimmed; a combination needs Control, Alt or Super;
// the system's own combinations are reserved.
AcceleratorClass classify_accelerator(std::string_view text);

// True when both texts are valid accelerators of the same combination.
bool same_valid_shortcut(std::string_view a, std::string_view b);
bool is_valid_with_id(std::string_view text, platform::HotKeyId id);

enum class RegisterOutcome { Registered, Refused, Unparsable };

// Grabs the combination; its presses call on_shortcut_pressed with
// `favorite_id` (none for the main shortcut).
RegisterOutcome register_accelerator(App& app, std::string_view text, std::optional<std::string> favorite_id);
void unregister_accelerator(App& app, std::string_view text);

struct ShortcutStatus {
  ShortcutKind kind = ShortcutKind::Invalid;
  std::string accelerator;
  bool operator==(const ShortcutStatus&) const = default;
};

const char* shortcut_kind_name(ShortcutKind kind);
// {"kind":"registered","accelerator":"Alt+Shift+D"}
std::string shortcut_status_json(const ShortcutStatus& status);

ShortcutStatus set_main_shortcut(App& app, const std::string& text);
std::optional<std::string> current_main_accelerator(App& app);
ShortcutStatus read_shortcut_status(App& app);

void on_shortcut_pressed(App& app, const std::optional<std::string>& favorite_id, platform::KeyState state);

// set_shortcut, shortcut_status
void register_commands(CommandTable& table);

}  // namespace dicewick::shell::shortcut
