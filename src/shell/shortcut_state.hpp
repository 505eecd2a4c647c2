/*
 * Holds the state of the main shortcut and of the favourites' shortcuts in two structs, each with
 * its own mutex.
 */
#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dicewick::shell::shortcut {

enum class ShortcutKind { Registered, Conflict, Invalid, Reserved };

struct ShortcutState {
  std::mutex mutex;
  ShortcutKind kind = ShortcutKind::Invalid;
  std::string requested;
  // Separate from `requested`, so a failed request can be recorded without losing this one.
  std::optional<std::string> registered;
};

}  // namespace dicewick::shell::shortcut

namespace dicewick::shell::favorite_shortcuts {

// (favourite id, accelerator text)
using Binding = std::pair<std::string, std::string>;

struct FavoriteShortcuts {
  std::mutex mutex;
  std::vector<Binding> registered;
  std::vector<Binding> wanted;
  std::vector<std::string> unavailable;
};

}  // namespace dicewick::shell::favorite_shortcuts
