#pragma once
#include <string>
#include <vector>

#include "app/app.hpp"
#include "persist/records_fwd.hpp"

namespace dicewick::shell::favorite_shortcuts {

// Registers the favourites' shortcuts and answers the ids left unavailable.
std::vector<std::string> sync_favorite_shortcuts(App& app, const std::vector<persist::Favorite>& favorites);

}  // namespace dicewick::shell::favorite_shortcuts
