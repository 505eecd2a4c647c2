#pragma once
// favorites.json: loading with the legacy-list migration and recovery, and
// the atomic save. Callers hold PersistLock.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "persist/load_status.hpp"
#include "persist/records.hpp"

namespace dicewick::persist {

inline constexpr std::string_view kFavoritesFile = "favorites.json";

struct FavoritesLoad {
  std::vector<Favorite> favorites;
  LoadStatus status = LoadStatus::Missing;
  // Unreadable and could not be set aside (see SettingsLoad).
  std::optional<Error> kept_unreadable;
};

struct FavoritesDecode {
  Decoded kind = Decoded::Unreadable;
  std::vector<Favorite> favorites;
};

// What the bytes of favorites.json hold: a version-1 record, or the legacy
// bare list whose entries get the ids "fav-1", "fav-2", ...
FavoritesDecode decode_favorites(std::string_view bytes);

FavoritesLoad load_favorites(const std::filesystem::path& folder);
Status save_favorites_file(const std::filesystem::path& folder, const Favorites& favorites);

// Sets favorites.json aside and gives an empty list with status recovered.
FavoritesLoad recover_favorites(const std::filesystem::path& folder);

// Before favorites.json is replaced by a new list: an unreadable file there
// is set aside first, so that replacing it loses nothing. Fails, and the
// caller must not write, when it is unreadable and cannot be set aside.
Status protect_unreadable_favorites(const std::filesystem::path& folder);

}  // namespace dicewick::persist
