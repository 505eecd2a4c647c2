#include "app/managed_states.hpp"

#include <memory>

#include "links/links_state.hpp"
#include "persist/persist_state.hpp"
#include "shell/favorite_shortcuts/state.hpp"
#include "shell/pending/state.hpp"
#include "shell/picker/state.hpp"
#include "shell/popover/state.hpp"
#include "shell/shortcut/state.hpp"

namespace dicewick::app {

namespace {

// Each state starts as its type's default value: the popover asked for 414 x
// 480 with no anchor or placement, no picker open, the main shortcut invalid
// with nothing registered, no favourite shortcuts, an empty pending slot,
// links allowed but not ready with no favourites, throttles or errors, and
// no files set aside.
template <class T>
StateRegistration registration(std::string name) {
  auto install = [name](StateStore& store) { store.manage(std::make_shared<T>(), name); };
  return {std::move(name), std::move(install)};
}

}  // namespace

std::vector<StateRegistration> managed_states() {
  return {
      registration<shell::popover::PopoverState>("PopoverState"),
      registration<shell::picker::PickerState>("PickerState"),
      registration<shell::shortcut::ShortcutState>("ShortcutState"),
      registration<shell::favorite_shortcuts::FavoriteShortcuts>("FavoriteShortcuts"),
      registration<shell::pending::PendingRolls>("PendingRolls"),
      registration<links::Links>("Links"),
      registration<persist::PersistLock>("PersistLock"),
      registration<persist::StartupRecovered>("StartupRecovered"),
  };
}

void install_states(StateStore& store, const std::vector<StateRegistration>& states) {
  for (const auto& state : states) state.install(store);
}

}  // namespace dicewick::app
