/*
 * Keeps, behind one mutex, the bindings that are registered, the ones wanted, and the favourite
 * ids left without a shortcut.
 */
#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
