/*
 * Converts the stored records between JSON values and C++ structs, and checks colour texts.
 * Readers take the members one after another and stop at the first error, so the caller gets a
 * whole record or a message, never a half-filled record. Nested readers build on each other: a
 * file reader calls the list reader, which calls the record reader, and errors gain a note of
 * where they arose on the way up. Writers mirror this, and write_pretty turns their result into
 * the bytes that are saved. A key renamed on one side must be renamed on the other, or saved files
 * no longer read back.
 */
#include "persist/records.hpp"

#include <array>
#include <limits>

#include "base/json_fields.hpp"

namespace dicewick::persist {

namespace {

// Both read_roll_mode and write_roll_mode use this table, so the two directions cannot drift
// apart. Changing a word makes files that hold the old one unreadable.
constexpr std::array<std::pair<RollMode, const char*>, 3> kModeWords{{
    {RollMode::Normal, "normal"},
    {RollMode::Advantage, "advantage"},
    {RollMode::Disadvantage, "disadvantage"},
}};

std::optional<RollMode> mode_from_word(std::string_view word) {
  for (const auto& [mode, text] : kModeWords) {
    if (word == text) return mode;
  }
  return std::nullopt;
}

Error wrong_type(std::string_view key, const Json& value, std::string_view expected) {
  return wrong_type_error(key, value, expected);
}

// Presence is tested first so that an absent mode is reported as a missing field, and so that
// read_roll_mode has a value to look at.
Result<RollMode> mode_of(const JsonField& field) {
  if (!field.present()) return field.missing();
  return read_roll_mode(*field.value());
}

// Stops reading at the first error: `TRY_INTO(x, expr)` declares x.
#define TRY_INTO(name, expr)                        \
  auto name##_result = (expr);                      \
  if (!name##_result) return name##_result.error(); \
  auto name = std::move(name##_result).value()

// The order matters: read_last_custom picks the members by index, so members[2] is "mode".
constexpr std::array<const char*, 3> kLastCustomKeys{"name", "expression", "mode"};
// Here too the positions are the indices used in read_favorite. The first four keys are read as
// required and the last three as optional, so a new optional key belongs at the end.
constexpr std::array<const char*, 7> kFavoriteKeys{"id",     "name",     "expression", "mode",
                                                   "damage", "critical", "shortcut"};

}  // namespace

// Accepts a mode in two forms: the plain word "advantage", or an object with that word as its only
// key and null as the value, {"advantage": null}. Words are compared exactly, so "Advantage" is an
// unknown mode.
Result<RollMode> read_roll_mode(const Json& value) {
  if (value.is_string()) {
    if (auto mode = mode_from_word(value.get_ref<const std::string&>())) return *mode;
    return make_error("unknown roll mode " + to_compact(value));
  }
  if (value.is_object()) {
    // Checking the size first also keeps begin() below from being dereferenced on an empty object.
    if (value.size() != 1) return make_error("a roll mode object must have exactly one member");
    const auto only = value.begin();
    const std::string& word = only.key();
    const Json& inner = only.value();
    auto mode = mode_from_word(word);
    if (!mode) return make_error("unknown roll mode " + to_compact(Json(word)));
    if (!inner.is_null()) return make_error("roll mode `" + std::string(word) + "` holds a value");
    return *mode;
  }
  return wrong_type("mode", value, "a roll mode word");
}

Result<LastCustom> read_last_custom(const Json& value) {
  TRY_INTO(members, fields_of(value, kLastCustomKeys, 3, "last custom roll"));
  TRY_INTO(name, members[0].string());
  TRY_INTO(expression, members[1].string());
  TRY_INTO(mode, mode_of(members[2]));
  return LastCustom{std::move(name), std::move(expression), mode};
}

Result<Favorite> read_favorite(const Json& value) {
  TRY_INTO(members, fields_of(value, kFavoriteKeys, 4, "favorite"));
  Favorite favorite;
  TRY_INTO(id, members[0].string());
  TRY_INTO(name, members[1].string());
  TRY_INTO(expression, members[2].string());
  TRY_INTO(mode, mode_of(members[3]));
  TRY_INTO(damage, members[4].optional_string());
  TRY_INTO(critical, members[5].optional_string());
  TRY_INTO(shortcut, members[6].optional_string());
  favorite.id = std::move(id);
  favorite.name = std::move(name);
  favorite.expression = std::move(expression);
  favorite.mode = mode;
  favorite.damage = std::move(damage);
  favorite.critical = std::move(critical);
  favorite.shortcut = std::move(shortcut);
  return favorite;
}

Result<std::vector<Favorite>> read_favorite_list(const Json& value) {
  if (!value.is_array()) return wrong_type("favorites", value, "an array");
  std::vector<Favorite> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    auto favorite = read_favorite(element);
    // The element being read is not in the list yet, hence the + 1: with two favourites read, a
    // bad third is reported as "favorite 3". One bad element fails the whole list; nothing is
    // skipped.
    if (!favorite) return make_error("favorite " + std::to_string(list.size() + 1) + ": " + favorite.error().message);
    list.push_back(std::move(favorite).value());
  }
  return list;
}

Result<Favorites> read_favorites(const Json& value) {
  if (!value.is_object()) return wrong_type("favorites file", value, "an object");
  // The upper bound makes the cast to 32 bits below lossless. The version is only read here, not
  // compared with kFavoritesSchemaVersion.
  TRY_INTO(version, field_of(value, "schemaVersion").unsigned_integer(std::numeric_limits<std::uint32_t>::max()));
  auto list_member = value.find("favorites");
  // A null list counts as missing, whereas an empty array is a valid list without favourites.
  if (list_member == value.end() || list_member->is_null()) return make_error("missing field `favorites`");
  TRY_INTO(list, read_favorite_list(*list_member));
  return Favorites{static_cast<std::uint32_t>(version), std::move(list)};
}

// Only schemaVersion, shortcut and seeded are required; the other members may be absent and then
// stay unset. The version is taken as it stands: decode_settings has already chosen or migrated it
// before calling this.
Result<Settings> read_settings(const Json& value) {
  if (!value.is_object()) return wrong_type("settings", value, "an object");
  auto at = [&](std::string_view key) { return field_of(value, key); };
  Settings s;
  TRY_INTO(version, at("schemaVersion").unsigned_integer(std::numeric_limits<std::uint32_t>::max()));
  TRY_INTO(shortcut, at("shortcut").string());
  TRY_INTO(seeded, at("seeded").boolean());
  TRY_INTO(three_d, at("threeD").optional_boolean());
  TRY_INTO(last_update_check,
           at("lastUpdateCheck").optional_unsigned_integer(std::numeric_limits<std::uint64_t>::max()));
  TRY_INTO(dice_color, at("diceColor").optional_string());
  TRY_INTO(tray_color, at("trayColor").optional_string());
  TRY_INTO(dice_sounds, at("diceSounds").optional_boolean());
  TRY_INTO(natural_twenty, at("naturalTwentySound").optional_boolean());
  TRY_INTO(natural_one, at("naturalOneSound").optional_boolean());
  TRY_INTO(allow_links, at("allowLinks").optional_boolean());
  TRY_INTO(discord_name, at("discordName").optional_string());
  s.schema_version = static_cast<std::uint32_t>(version);
  s.shortcut = std::move(shortcut);
  s.seeded = seeded;
  s.three_d = three_d;
  s.last_update_check = last_update_check;
  s.dice_color = std::move(dice_color);
  s.tray_color = std::move(tray_color);
  s.dice_sounds = dice_sounds;
  s.natural_twenty_sound = natural_twenty;
  s.natural_one_sound = natural_one;
  s.allow_links = allow_links;
  s.discord_name = std::move(discord_name);
  auto last = value.find("lastCustom");
  // Absent and null both mean that no roll is stored. A roll that is present but malformed fails
  // the whole record, and decode_settings then reports the file as unreadable.
  if (last != value.end() && !last->is_null()) {
    auto roll = read_last_custom(*last);
    if (!roll) return make_error("`lastCustom`: " + roll.error().message);
    s.last_custom = std::move(roll).value();
  }
  return s;
}

#undef TRY_INTO

Json write_roll_mode(RollMode mode) {
  for (const auto& [value, text] : kModeWords) {
    if (value == mode) return text;
  }
  // Reached only for a value outside the three enumerators, as the table covers each of them.
  return "normal";
}

Json write_last_custom(const std::optional<LastCustom>& roll) {
  if (!roll) return nullptr;
  Json out = Json::object();
  out["name"] = roll->name;
  out["expression"] = roll->expression;
  out["mode"] = write_roll_mode(roll->mode);
  return out;
}

Json favorite_to_json(const Favorite& favorite) {
  Json out = Json::object();
  out["id"] = favorite.id;
  out["name"] = favorite.name;
  out["expression"] = favorite.expression;
  out["mode"] = write_roll_mode(favorite.mode);
  // Unset optionals are omitted, not written as null, so a favourite without damage has no
  // "damage" member at all.
  if (favorite.damage) out["damage"] = *favorite.damage;
  if (favorite.critical) out["critical"] = *favorite.critical;
  if (favorite.shortcut) out["shortcut"] = *favorite.shortcut;
  return out;
}

Json favorite_list_to_json(const std::vector<Favorite>& favorites) {
  Json out = Json::array();
  for (const auto& favorite : favorites) out.push_back(favorite_to_json(favorite));
  return out;
}

Json favorites_to_json(const Favorites& favorites) {
  Json out = Json::object();
  // Writes the current version constant, not the version held in `favorites`. settings_to_json
  // differs: it writes the version the record carries.
  out["schemaVersion"] = kFavoritesSchemaVersion;
  out["favorites"] = favorite_list_to_json(favorites.favorites);
  return out;
}

// Applied to a default Settings, this also supplies the members that migrate_settings adds to a
// version 0 object: schemaVersion, shortcut, seeded and threeD. A further member written
// unconditionally here would therefore be filled in by that migration as well.
Json settings_to_json(const Settings& s) {
  Json out = Json::object();
  out["schemaVersion"] = s.schema_version;
  out["shortcut"] = s.shortcut;
  out["seeded"] = s.seeded;
  out["threeD"] = s.three_d ? Json(*s.three_d) : Json(nullptr);
  if (s.last_update_check) out["lastUpdateCheck"] = *s.last_update_check;
  if (s.dice_color) out["diceColor"] = *s.dice_color;
  if (s.tray_color) out["trayColor"] = *s.tray_color;
  if (s.dice_sounds) out["diceSounds"] = *s.dice_sounds;
  if (s.natural_twenty_sound) out["naturalTwentySound"] = *s.natural_twenty_sound;
  if (s.natural_one_sound) out["naturalOneSound"] = *s.natural_one_sound;
  if (s.allow_links) out["allowLinks"] = *s.allow_links;
  if (s.discord_name) out["discordName"] = *s.discord_name;
  if (s.last_custom) out["lastCustom"] = write_last_custom(s.last_custom);
  return out;
}

std::string write_pretty(const Json& value) {
  // nlohmann's indented form is exactly the stored style: members on their
  // own lines, "key": value, "[]" for an empty array, no final line break;
  // with ensure_ascii off it escapes only '"', '\\' and controls (lower-case
  // \u00xx). Ill-formed UTF-8 cannot come from a reader; replace, never throw.
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// save_settings measures exactly these bytes against kSettingsFileLimit before it writes them.
std::string settings_file_bytes(const Settings& settings) { return write_pretty(settings_to_json(settings)); }

std::string favorites_file_bytes(const Favorites& favorites) { return write_pretty(favorites_to_json(favorites)); }

bool is_valid_color(std::string_view text) {
  // The length is in bytes. The cap of 24 matters for preset ids only, since the "#" form must be
  // exactly 7 long.
  if (text.empty() || text.size() > 24) return false;
  bool preset = true;
  for (char c : text) {
    // Only the shape is tested, not whether such a preset exists: "dark-red" passes. In "#1A2b3C"
    // the "#" rules out a preset, and the text goes on to the hexadecimal check, which takes
    // either letter case.
    if (!((c >= 'a' && c <= 'z') || c == '-')) preset = false;
  }
  if (preset) return true;
  if (text.size() != 7 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace dicewick::persist
