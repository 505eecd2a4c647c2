/*
 * Builds the state handed to the page from settings.json, the favourites file and the media files,
 * and turns it into JSON. Loading holds PersistLock throughout, seeds the example favourites on a
 * first run, and then replaces unset or invalid values with defaults in the result. The names of
 * files set aside at start-up are kept separately, under a mutex of their own.
 */
#include "persist/stored_state.hpp"

#include "base/text/utf8.hpp"
#include "persist/data_dir.hpp"
#include "persist/favorites_file.hpp"
#include "persist/files.hpp"
#include "persist/media_limits.hpp"
#include "persist/persist_state.hpp"
#include "persist/settings_file.hpp"

namespace dicewick::persist {

namespace {

constexpr std::size_t kLastCustomExpressionLimit = 120;
constexpr std::size_t kLastCustomNameLimit = 36;

std::string color_or(const std::optional<std::string>& stored, const char* fallback) {
  // An invalid stored colour is treated like an unset one; the fallback goes into the result only,
  // not into the settings.
  return stored && is_valid_color(*stored) ? *stored : fallback;
}

bool tray_image_present(const std::filesystem::path& folder) {
  if (!file_ok(folder, kTrayImageFile, kTrayImageLimit)) return false;
  // Three bytes are enough for the signature, so the image is not loaded just to report that it
  // exists. A shorter file cannot match.
  auto head = read_file_prefix(folder, kTrayImageFile, 3);
  return head && has_jpeg_signature(*head);
}

}  // namespace

std::vector<Favorite> seed_favorites() {
  return {
      Favorite{"seed-longsword", "Longsword", "1d20+5", RollMode::Normal, "1d8+3", "2d8+3", std::nullopt},
      Favorite{"seed-stealth", "Stealth", "1d20+7", RollMode::Normal, std::nullopt, std::nullopt, std::nullopt},
      Favorite{"seed-fireball", "Fireball", "8d6", RollMode::Normal, std::nullopt, std::nullopt, std::nullopt},
  };
}

bool is_valid_last_custom(const LastCustom& roll) {
  // Lengths are in code points, not bytes, so "é" counts as one. The expression is measured
  // without surrounding white space, so one made of spaces counts 0 and is refused; the name is
  // measured untrimmed and may be empty.
  const std::size_t expression = text::count_code_points(text::trim_unicode_white_space(roll.expression));
  return expression >= 1 && expression <= kLastCustomExpressionLimit &&
         text::count_code_points(roll.name) <= kLastCustomNameLimit;
}

Result<StoredState> load_stored_state(App& app) {
  auto folder_result = data_dir(app);
  if (!folder_result) return folder_result.error();
  const auto& folder = folder_result.value();

  // Held over both loads and the seeding, so no other holder can change the files in between. The
  // mutex is not recursive: calling this from inside with_folder_locked would lock it twice.
  std::lock_guard lock(persist_lock(app));
  SettingsLoad settings = load_settings(folder);
  FavoritesLoad favorites = load_favorites(folder);

  // First run. When settings.json is unreadable and still in place, its real
  // `seeded` is unknown and writing would destroy it: decide nothing.
  if (!settings.settings.seeded && !settings.kept_unreadable) {
    // Only a missing file is seeded. An existing list, even an empty one, is kept, and a recovered
    // one is not filled with examples.
    if (favorites.status == LoadStatus::Missing) {
      favorites.favorites = seed_favorites();
      (void)save_favorites_file(folder, Favorites{kFavoritesSchemaVersion, favorites.favorites});
    }
    // Set whether or not examples were added, so that once this is saved, deleting the favourites
    // file later does not bring them back.
    settings.settings.seeded = true;
    (void)save_settings(folder, settings.settings);
  }

  const Settings& s = settings.settings;
  StoredState state;
  // Settings that could not be set aside also have status Recovered, so they are listed here too.
  if (settings.status == LoadStatus::Recovered) state.recovered.emplace_back(kSettingsFile);
  if (favorites.status == LoadStatus::Recovered) state.recovered.emplace_back(kFavoritesFile);
  state.shortcut = s.shortcut;
  state.favorites = std::move(favorites.favorites);
  state.dice_color = color_or(s.dice_color, kDefaultDiceColor);
  state.tray_color = color_or(s.tray_color, kDefaultTrayColor);
  state.tray_image = tray_image_present(folder);
  state.custom_natural_twenty = sound_file_ok(folder, kNaturalTwentySoundFile);
  state.custom_natural_one = sound_file_ok(folder, kNaturalOneSoundFile);
  // A roll that breaks the limits is left out of the state without failing the load.
  if (s.last_custom && is_valid_last_custom(*s.last_custom)) state.last_custom = s.last_custom;
  // An unset switch means on. three_d below stays unset instead, so the page receives null and can
  // tell it from false.
  state.dice = s.dice_sounds.value_or(true);
  state.natural_twenty = s.natural_twenty_sound.value_or(true);
  state.natural_one = s.natural_one_sound.value_or(true);
  state.allow_links = s.allow_links.value_or(true);
  state.three_d = s.three_d;
  return state;
}

std::vector<std::string> remove_stale_temporaries(App& app) {
  auto folder = data_dir(app);
  if (!folder) return {};
  std::lock_guard lock(persist_lock(app));
  // Calls the overload that takes a folder and file names. A newly added stored file must be named
  // here too for its temporaries to be covered.
  return remove_stale_temporaries(
      folder.value(), {kFavoritesFile, kSettingsFile, kTrayImageFile, kNaturalTwentySoundFile, kNaturalOneSoundFile});
}

void set_startup_recovered(App& app, std::vector<std::string> files) {
  auto& recovered = app.states.get<StartupRecovered>();
  std::lock_guard lock(recovered.mutex);
  // Replaces the earlier list instead of adding to it.
  recovered.files = std::move(files);
}

Json stored_state_to_json(const StoredState& state) {
  Json out = Json::object();
  out["shortcut"] = state.shortcut;
  out["favorites"] = favorite_list_to_json(state.favorites);
  out["recovered"] = state.recovered;
  out["threeD"] = state.three_d ? Json(*state.three_d) : Json(nullptr);
  // load_stored_state does not fill this list; it holds whatever the caller put there.
  out["unavailableShortcuts"] = state.unavailable_shortcuts;
  Json appearance = Json::object();
  appearance["diceColor"] = state.dice_color;
  appearance["trayColor"] = state.tray_color;
  appearance["trayImage"] = state.tray_image;
  out["appearance"] = std::move(appearance);
  Json sounds = Json::object();
  sounds["dice"] = state.dice;
  sounds["naturalTwenty"] = state.natural_twenty;
  sounds["naturalOne"] = state.natural_one;
  sounds["customNaturalTwenty"] = state.custom_natural_twenty;
  sounds["customNaturalOne"] = state.custom_natural_one;
  out["sounds"] = std::move(sounds);
  out["allowLinks"] = state.allow_links;
  out["lastCustom"] = write_last_custom(state.last_custom);
  return out;
}

}  // namespace dicewick::persist
