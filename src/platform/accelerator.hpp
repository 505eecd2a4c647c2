#pragma once
// Accelerator texts ("Alt+Shift+D"): modifier names and one key joined by "+".
// Keys are physical keys, named as the page's shortcut recorder names them
// from KeyboardEvent.code, so a shortcut means the same key on every layout.
// Names are read case-insensitively; modifiers may stand in any order.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/hotkeys.hpp"

namespace dicewick::platform::accelerator {

enum Modifier : std::uint32_t {
  kControl = 1u << 0,
  kAlt = 1u << 1,
  kShift = 1u << 2,
  kSuper = 1u << 3,
};

// Physical keys, by their position on a US keyboard, one kind a line.
// clang-format off
enum class Key : std::uint32_t {
  Unknown = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Space, Enter, Tab, Backspace, Delete, Home, End, PageUp, PageDown,
  Up, Down, Left, Right,
  Minus, Equal, Comma, Period, Slash,
};
// clang-format on

struct Combination {
  std::uint32_t modifiers = 0;  // Modifier bits
  Key key = Key::Unknown;
  bool operator==(const Combination&) const = default;
};

// The combination the text names (white space around parts allowed); none
// when a part is unknown, a modifier is missing its key, or two keys are given.
std::optional<Combination> parse_accelerator(std::string_view text);

// One identifier per combination, and back.
platform::HotKeyId hotkey_id(Combination combination);
Combination combination_of(platform::HotKeyId id);

}  // namespace dicewick::platform::accelerator
