#pragma once
// Everything the program keeps on disk, gathered into one value: at start-up
// and whenever the page asks with load_state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persist/records.hpp"
#include "runtime/app.hpp"

namespace dicewick::persist {

inline constexpr const char* kDefaultDiceColor = "copper";
inline constexpr const char* kDefaultTrayColor = "dark-felt";

struct StoredState {
  std::string shortcut;
  std::vector<Favorite> favorites;
  std::vector<std::string> recovered;  // files set aside by this load
  std::vector<std::string> unavailable_shortcuts;
  std::string dice_color;
  std::string tray_color;
  bool tray_image = false;
  std::optional<LastCustom> last_custom;
  bool dice = true;
  bool natural_twenty = true;
  bool natural_one = true;
  bool custom_natural_twenty = false;
  bool custom_natural_one = false;
  bool allow_links = true;
  std::optional<bool> three_d;
};

// The favourites a first run starts with.
std::vector<Favorite> seed_favorites();

// A last custom roll the page may be given and that may be stored: its
// expression has 1 to 120 code points after trimming, its name at most 36.
bool is_valid_last_custom(const LastCustom& roll);

// The full load under PersistLock: settings and favourites with migration
// and setting aside, the first-run rule, defaults and the media checks.
// Fails only when the folder cannot be determined.
Result<StoredState> load_stored_state(App& app);

// Start-up, before anything is read or written: removes the temporary files
// that writes of the stored files left when the process was killed during
// them (favorites.json.tmp, settings.json.tmp, tray-image.jpg.tmp,
// natural-20-sound.tmp, natural-1-sound.tmp). Answers the names removed;
// nothing when the folder cannot be determined.
std::vector<std::string> remove_stale_temporaries(App& app);

// Start-up hands the files its load set aside to the first load_state.
void set_startup_recovered(App& app, std::vector<std::string> files);

// The load_state answer, compact, in its fixed key order.
Json stored_state_to_json(const StoredState& state);

}  // namespace dicewick::persist
