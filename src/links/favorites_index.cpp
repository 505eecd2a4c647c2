#include "app/app.hpp"
#include "links/links_state.hpp"

namespace dicewick::links {

void set_link_favorites(App& app, const std::vector<persist::Favorite>& favorites) {
  std::vector<std::pair<std::string, std::string>> index;
  index.reserve(favorites.size());
  for (const auto& favorite : favorites) index.emplace_back(favorite.id, favorite.name);
  auto& links = app.states.get<Links>();
  std::lock_guard lock(links.mutex);
  links.favorites = std::move(index);
}

}  // namespace dicewick::links
