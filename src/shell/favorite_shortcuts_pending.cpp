// Until global shortcuts land, favourites' shortcuts are only remembered as
// wanted; none is registered and none is reported unavailable.
#include "shell/favorite_shortcuts.hpp"
#include "shell/shortcut_state.hpp"
#include "text/utf8.hpp"

namespace dicewick::shell::favorite_shortcuts {

std::vector<std::string> sync_favorite_shortcuts(App& app, const std::vector<persist::Favorite>& favorites) {
  std::vector<Binding> wanted;
  for (const auto& favorite : favorites) {
    if (!favorite.shortcut) continue;
    auto trimmed = text::trim_unicode_white_space(*favorite.shortcut);
    if (!trimmed.empty()) wanted.emplace_back(favorite.id, std::string(trimmed));
  }
  auto& state = app.states.get<FavoriteShortcuts>();
  std::lock_guard lock(state.mutex);
  state.wanted = std::move(wanted);
  state.unavailable.clear();
  return state.unavailable;
}

}  // namespace dicewick::shell::favorite_shortcuts
