/*
 * Keeps the outcome of the last main shortcut request beside the accelerator in effect, under one
 * mutex.
 */
#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace dicewick::shell::shortcut {

enum class ShortcutKind { Registered, Conflict, Invalid, Reserved };

struct ShortcutState {
  std::mutex mutex;
  ShortcutKind kind = ShortcutKind::Invalid;
  std::string requested;
  std::optional<std::string> registered;
};

}  // namespace dicewick::shell::shortcut
