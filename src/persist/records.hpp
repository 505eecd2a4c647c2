#pragma once
// The stored records: settings, favourites, the last custom roll and the
// roll mode. Readers take a parsed JSON value and give a whole record or an
// error; writers give the JSON of a record in the fixed key order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "persist/records_fwd.hpp"

namespace dicewick::persist {

inline constexpr std::uint32_t kSettingsSchemaVersion = 2;
inline constexpr std::uint32_t kFavoritesSchemaVersion = 1;
inline constexpr const char* kDefaultShortcut = "Alt+Shift+D";

struct LastCustom {
  std::string name;
  std::string expression;
  RollMode mode = RollMode::Normal;
  bool operator==(const LastCustom&) const = default;
};

struct Favorites {
  std::uint32_t schema_version = kFavoritesSchemaVersion;
  std::vector<Favorite> favorites;
};

// Unset optionals are left out of the stored file, except three_d (null).
struct Settings {
  std::uint32_t schema_version = kSettingsSchemaVersion;
  std::string shortcut = kDefaultShortcut;
  bool seeded = false;
  std::optional<bool> three_d;
  std::optional<std::uint64_t> last_update_check;
  std::optional<std::string> dice_color;
  std::optional<std::string> tray_color;
  std::optional<bool> dice_sounds;
  std::optional<bool> natural_twenty_sound;
  std::optional<bool> natural_one_sound;
  std::optional<bool> allow_links;
  std::optional<std::string> discord_name;
  std::optional<LastCustom> last_custom;
  bool operator==(const Settings&) const = default;
};

// Readers. Strict JSON text is parsed by parse_json_strict first; these only
// look at the value.
Result<RollMode> read_roll_mode(const Json& value);
Result<LastCustom> read_last_custom(const Json& value);
Result<Favorite> read_favorite(const Json& value);
Result<std::vector<Favorite>> read_favorite_list(const Json& value);
Result<Favorites> read_favorites(const Json& value);
Result<Settings> read_settings(const Json& value);

// Writers: the record as a JSON value in key order.
Json write_roll_mode(RollMode mode);
Json write_last_custom(const std::optional<LastCustom>& roll);
Json favorite_to_json(const Favorite& favorite);
Json favorite_list_to_json(const std::vector<Favorite>& favorites);
Json favorites_to_json(const Favorites& favorites);
Json settings_to_json(const Settings& settings);

// The bytes of the stored files: pretty, two-space indent, no final line break.
std::string write_pretty(const Json& value);
std::string settings_file_bytes(const Settings& settings);
std::string favorites_file_bytes(const Favorites& favorites);

// A colour preset id (lower-case letters and hyphens) or "#" with six
// hexadecimal digits, at most 24 bytes.
bool is_valid_color(std::string_view text);

}  // namespace dicewick::persist
