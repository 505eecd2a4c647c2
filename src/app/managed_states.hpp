#pragma once
// The managed states every module looks up by type, in the order they are
// registered, each with its initial value.
#include <functional>
#include <string>
#include <vector>

#include "runtime/state_store.hpp"

namespace dicewick::app {

struct StateRegistration {
  std::string name;
  std::function<void(StateStore&)> install;
};

// PopoverState, PickerState, ShortcutState, FavoriteShortcuts, PendingRolls,
// Links, PersistLock, StartupRecovered.
std::vector<StateRegistration> managed_states();

void install_states(StateStore& store, const std::vector<StateRegistration>& states);

}  // namespace dicewick::app
