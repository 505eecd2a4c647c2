#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "links/links_state.hpp"
#include "runtime/app.hpp"

namespace dicewick::links {

namespace {

// Full lower-case mapping in the root locale, so "İ" and "ẞ" fold the way
// they do everywhere rather than by the user's language.
std::string lower_case(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  return lowered;
}

}  // namespace

void set_link_favorites(App& app, const std::vector<persist::Favorite>& favorites) {
  std::vector<std::pair<std::string, std::string>> index;
  index.reserve(favorites.size());
  for (const auto& favorite : favorites) index.emplace_back(favorite.id, favorite.name);
  auto& links = app.states.get<Links>();
  std::lock_guard lock(links.mutex);
  links.favorites = std::move(index);
}

std::optional<std::string> find_favorite_id(const Links& links, std::string_view name) {
  const std::string wanted = lower_case(name);
  for (const auto& [id, stored] : links.favorites) {
    if (lower_case(stored) == wanted) return id;
  }
  return std::nullopt;
}

}  // namespace dicewick::links
