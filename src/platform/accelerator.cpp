/*
 * Turns shortcut text into a modifier mask plus one key, and packs that pair into a single number
 * and back. The parser splits the text at plus signs, trims and lower-cases each part, then tries
 * it as a modifier before trying it as a key. The first part it cannot place ends the parse with
 * no result. Nothing here keeps mutable state, so calls do not depend on one another.
 */
#include "platform/accelerator.hpp"

#include <array>
#include <string>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace dicewick::platform::accelerator {

namespace {

struct Named {
  std::string_view name;  // lower case
  Key key;
};

// Named keys, three a line, with the recorder's names first and the code names beside them.
// clang-format off
constexpr std::array kNamedKeys{
    Named{"space", Key::Space},       Named{"enter", Key::Enter},        Named{"return", Key::Enter},
    Named{"tab", Key::Tab},           Named{"backspace", Key::Backspace}, Named{"delete", Key::Delete},
    Named{"home", Key::Home},         Named{"end", Key::End},            Named{"pageup", Key::PageUp},
    Named{"pagedown", Key::PageDown}, Named{"up", Key::Up},              Named{"arrowup", Key::Up},
    Named{"down", Key::Down},         Named{"arrowdown", Key::Down},     Named{"left", Key::Left},
    Named{"arrowleft", Key::Left},    Named{"right", Key::Right},        Named{"arrowright", Key::Right},
    Named{"-", Key::Minus},           Named{"minus", Key::Minus},        Named{"=", Key::Equal},
    Named{"equal", Key::Equal},       Named{",", Key::Comma},            Named{"comma", Key::Comma},
    Named{".", Key::Period},          Named{"period", Key::Period},      Named{"/", Key::Slash},
    Named{"slash", Key::Slash},
};
// clang-format on

std::uint32_t modifier_of(std::string_view name) {
  if (name == "control" || name == "ctrl") return kControl;
  if (name == "alt") return kAlt;
  if (name == "shift") return kShift;
  if (name == "super" || name == "meta") return kSuper;
  // Zero means "not a modifier", which sends the parser on to try the part as a key.
  return 0;
}

// Relies on consecutive enumerators: A plus 3 is D. Reordering or inserting keys within the
// letters, the digits or F1 to F12 breaks the mapping.
Key offset(Key first, int by) { return static_cast<Key>(static_cast<std::uint32_t>(first) + by); }

Key key_of(std::string_view name) {
  // "keyd" and "digit1" are the code names of "D" and "1".
  if (name.size() == 4 && name.substr(0, 3) == "key") name.remove_prefix(3);
  if (name.size() == 6 && name.substr(0, 5) == "digit") name.remove_prefix(5);
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return offset(Key::A, name[0] - 'a');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return offset(Key::Digit0, name[0] - '0');
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') {
    int number = name[1] - '0';
    if (name.size() == 3) {
      if (name[2] < '0' || name[2] > '9') return Key::Unknown;
      number = number * 10 + (name[2] - '0');
    }
    // "f12" gives 1, then 1 * 10 + 2 = 12, hence F1 plus 11; "f13" is unknown.
    if (number >= 1 && number <= 12) return offset(Key::F1, number - 1);
    return Key::Unknown;
  }
  for (const auto& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  return Key::Unknown;
}

}  // namespace

std::optional<Combination> parse_accelerator(std::string_view text) {
  Combination combination;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string_view raw =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    const std::string part = text::ascii_lower(text::trim_unicode_white_space(raw));
    // An empty part comes from empty text or from a leading, trailing or doubled plus. Once the
    // key is set, a further part is refused even if it is a modifier, so the key must come last:
    // "D+Alt" gives none.
    if (part.empty() || combination.key != Key::Unknown) return std::nullopt;
    if (const std::uint32_t modifier = modifier_of(part)) {
      combination.modifiers |= modifier;
    } else {
      combination.key = key_of(part);
      if (combination.key == Key::Unknown) return std::nullopt;
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // Modifiers alone, such as "Alt", end here; a key without modifiers passes.
  if (combination.key == Key::Unknown) return std::nullopt;
  return combination;
}

// Modifiers fill the upper 32 bits and the key the lower 32, so different combinations get
// different numbers. Alt+Shift+D has modifiers 2 | 4 = 6 and key 4, giving 0x600000004.
platform::HotKeyId hotkey_id(Combination combination) {
  return (static_cast<platform::HotKeyId>(combination.modifiers) << 32) | static_cast<std::uint32_t>(combination.key);
}

Combination combination_of(platform::HotKeyId id) {
  return Combination{static_cast<std::uint32_t>(id >> 32), static_cast<Key>(id & 0xFFFFFFFFu)};
}

}  // namespace dicewick::platform::accelerator
