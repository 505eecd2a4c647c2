// Feeds arbitrary bytes to the stored-record readers and the file decoders.
// Besides crashes and sanitizer reports it checks that whatever reads is
// written back in a form that reads as the same record and writes the same
// bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "persist/favorites_file.hpp"
#include "persist/records.hpp"
#include "persist/settings_file.hpp"

namespace {

using namespace dicewick::persist;
using dicewick::Json;

// Names the broken property on standard error before it aborts, so a crash report tells which
// check failed.
void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Takes settings from the file decoder as well as from the record reader, and sends them through
// write, read and write again.
void check_settings(const Settings& settings) {
  const std::string bytes = settings_file_bytes(settings);
  // The empty case is tested first because back() on an empty string is undefined.
  require(bytes.empty() || bytes.back() == '}', "settings file ends with its brace");
  // Decoded for every schema version, so a crash shows for each, but only settings of the current
  // version have to come back equal.
  auto again = decode_settings(bytes);
  if (settings.schema_version == kSettingsSchemaVersion) {
    require(again.kind == Decoded::Loaded, "written settings read back");
    require(again.settings == settings, "written settings read back equal");
    require(settings_file_bytes(again.settings) == bytes, "settings written twice are the same bytes");
  }
  const std::string compact = dicewick::to_compact(settings_to_json(settings));
  require(compact.find('\n') == std::string::npos, "compact form has no line break");
}

// Wraps the records in the current schema version, whatever version they were read from, so they
// must load again and compare equal.
void check_favorites(const std::vector<Favorite>& favorites) {
  const std::string bytes = favorites_file_bytes(Favorites{kFavoritesSchemaVersion, favorites});
  auto again = decode_favorites(bytes);
  require(again.kind == Decoded::Loaded, "written favourites read back");
  require(again.favorites == favorites, "written favourites read back equal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Both decoders get the same bytes with no selector in front, so a plain stored file can serve
  // as an input.
  auto settings = decode_settings(bytes);
  // Every kind but Unreadable is checked, not just Loaded.
  if (settings.kind != Decoded::Unreadable) check_settings(settings.settings);
  auto favorites = decode_favorites(bytes);
  if (favorites.kind != Decoded::Unreadable) check_favorites(favorites.favorites);

  // The second road calls the record readers on the parsed value directly, without going through
  // the file decoders.
  auto value = dicewick::parse_json_strict(bytes);
  if (value) {
    const Json& v = value.value();
    // These tests are independent, not a chain of else: one value may be readable as more than one
    // record.
    if (auto s = read_settings(v)) check_settings(s.value());
    if (auto f = read_favorites(v)) check_favorites(f.value().favorites);
    if (auto list = read_favorite_list(v)) check_favorites(list.value());
    // A single favourite goes into a list of one to share the round trip of whole files.
    if (auto one = read_favorite(v)) check_favorites({one.value()});
    if (auto roll = read_last_custom(v)) {
      auto back = read_last_custom(write_last_custom(roll.value()));
      // `back` is tested first, as a failed read has no value to compare.
      require(back && back.value() == roll.value(), "last custom roll reads back");
    }
    if (auto mode = read_roll_mode(v)) {
      auto back = read_roll_mode(write_roll_mode(mode.value()));
      require(back && back.value() == mode.value(), "roll mode reads back");
    }
  }
  // The answer is dropped, since this call is made only for crashes and sanitizer reports.
  if (size <= 32) (void)is_valid_color(bytes);
  return 0;
}
