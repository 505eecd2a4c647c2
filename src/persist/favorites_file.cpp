/*
 * Turns the bytes of the favorites file into a list and decides what happens to the file on disk.
 * Decoding touches no file and ends in one of three kinds; loading then returns the list, writes a
 * migrated one back, or sets the file aside. Saving replaces whatever is there, so the protect
 * step has to come before it.
 */
#include "persist/favorites_file.hpp"

#include "persist/files.hpp"

namespace dicewick::persist {

FavoritesDecode decode_favorites(std::string_view bytes) {
  auto parsed = parse_json_strict(bytes);
  if (!parsed) return {};
  Json value = std::move(parsed).value();
  if (value.is_object()) {
    auto version = value.find("schemaVersion");
    if (version == value.end() || !version->is_number_unsigned()) return {};
    if (version->get<std::uint64_t>() != kFavoritesSchemaVersion) return {};  // 0 is not a legacy form
    auto record = read_favorites(value);
    if (!record) return {};
    return {Decoded::Loaded, std::move(record).value().favorites};
  }
  if (!value.is_array()) return {};
  std::size_t position = 0;
  // One element that is not an object makes the whole list unreadable; entries are not dropped
  // singly.
  for (auto& element : value) {
    if (!element.is_object()) return {};
    set_member(element, "id", "fav-" + std::to_string(++position));
  }
  // Wrapping the list in a current-version record lets one reader check both forms.
  Json wrapped = Json::object();
  set_member(wrapped, "favorites", std::move(value));
  set_member(wrapped, "schemaVersion", kFavoritesSchemaVersion);
  auto record = read_favorites(wrapped);
  if (!record) return {};
  return {Decoded::Migrated, std::move(record).value().favorites};
}

FavoritesLoad recover_favorites(const std::filesystem::path& folder) {
  FavoritesLoad load{{}, LoadStatus::Recovered, std::nullopt};
  // The status stays Recovered even when the rename fails; only kept_unreadable tells the two
  // cases apart.
  if (auto moved = set_aside(folder, kFavoritesFile); !moved) load.kept_unreadable = moved.error();
  return load;
}

FavoritesLoad load_favorites(const std::filesystem::path& folder) {
  auto read = read_whole_file(folder, kFavoritesFile);
  if (read.kind == ReadOutcome::Kind::Missing) return {{}, LoadStatus::Missing, std::nullopt};
  if (read.kind == ReadOutcome::Kind::Failed) return recover_favorites(folder);
  auto decoded = decode_favorites(read.bytes);
  switch (decoded.kind) {
    case Decoded::Loaded: return {std::move(decoded.favorites), LoadStatus::Loaded, std::nullopt};
    case Decoded::Migrated: {
      // A failed write-back is ignored: the old list is then still on disk, and the next load
      // migrates it again with the same ids, since they follow the order.
      FavoritesLoad load{std::move(decoded.favorites), LoadStatus::Migrated, std::nullopt};
      (void)save_favorites_file(folder, Favorites{kFavoritesSchemaVersion, load.favorites});
      return load;
    }
    case Decoded::Unreadable: break;
  }
  return recover_favorites(folder);
}

Status save_favorites_file(const std::filesystem::path& folder, const Favorites& favorites) {
  return write_json_file(folder, kFavoritesFile, favorites_file_bytes(favorites));
}

Status protect_unreadable_favorites(const std::filesystem::path& folder) {
  auto read = read_whole_file(folder, kFavoritesFile);
  if (read.kind == ReadOutcome::Kind::Missing) return {};
  // A legacy list counts as readable here and is not set aside.
  if (read.kind == ReadOutcome::Kind::Read && decode_favorites(read.bytes).kind != Decoded::Unreadable) return {};
  auto recovered = recover_favorites(folder);
  if (recovered.kept_unreadable) return *recovered.kept_unreadable;
  return {};
}

}  // namespace dicewick::persist
