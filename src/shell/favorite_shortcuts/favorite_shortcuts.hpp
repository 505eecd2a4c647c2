#pragma once
// Global shortcuts of favourites: each rolls its favourite. Only the first 20
// favourites with a shortcut get one; a shortcut is held by one favourite.
#include <optional>
#include <string>
#include <vector>

#include "persist/records_fwd.hpp"
#include "runtime/app.hpp"
#include "runtime/commands.hpp"
#include "shell/favorite_shortcuts/state.hpp"
#include "shell/shortcut/state.hpp"

namespace dicewick::shell::favorite_shortcuts {

inline constexpr std::size_t kFavoriteShortcutLimit = 20;
inline constexpr const char* kUnavailableEvent = "favorite-shortcuts-unavailable";

// Brings the registrations in line with `wanted` (favourites order); answers
// the ids left without their shortcut. Call with `state.mutex` held.
std::vector<std::string> apply_favorite_shortcuts(App& app, FavoriteShortcuts& state,
                                                  const std::optional<std::string>& main_accelerator,
                                                  const std::vector<Binding>& wanted);

// Registers the favourites' shortcuts and answers the ids left unavailable.
std::vector<std::string> sync_favorite_shortcuts(App& app, const std::vector<persist::Favorite>& favorites);

// After the main shortcut changed: applies the wanted list again and tells
// the page which favourites are unavailable now.
void reapply_favorite_shortcuts(App& app);

// check_favorite_shortcut
void register_commands(CommandTable& table);

}  // namespace dicewick::shell::favorite_shortcuts
