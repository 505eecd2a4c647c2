#pragma once
// settings.json: loading with migration and recovery, saving, and the
// read-only look used at start-up and by the update check. Callers hold
// PersistLock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "persist/load_status.hpp"
#include "persist/records.hpp"

namespace dicewick::persist {

inline constexpr std::string_view kSettingsFile = "settings.json";

// The largest settings.json that is read or written. What the program
// stores takes a few KiB at most (a 32-character display name, a custom
// roll of 36 and 120 characters, short colours and an accelerator); every
// settings change reads and rewrites the whole file on the main thread,
// which at this size still takes milliseconds. A larger file is set aside
// like an unreadable one; a save that would be larger fails with the
// system's "File too large".
inline constexpr std::uint64_t kSettingsFileLimit = 1024 * 1024;

struct SettingsLoad {
  Settings settings;
  LoadStatus status = LoadStatus::Missing;
  // The file was unreadable and could not be set aside, so it is still in
  // place. Saving now would overwrite it with the defaults: callers don't.
  std::optional<Error> kept_unreadable;
};

struct SettingsDecode {
  Decoded kind = Decoded::Unreadable;
  Settings settings;
};

// What the bytes of settings.json hold, migrated to the current version.
SettingsDecode decode_settings(std::string_view bytes);

// One migration step from version 0 or 1; fails when `value` is not an object.
Result<Json> migrate_settings(Json value, int from);

SettingsLoad load_settings(const std::filesystem::path& folder);
Status save_settings(const std::filesystem::path& folder, const Settings& settings);

// The load-change-save of every settings change: loads (migrating or
// setting aside as load_settings does), applies `change`, saves. Refuses to
// save over an unreadable file that could not be set aside.
Status update_settings(const std::filesystem::path& folder, const std::function<void(Settings&)>& change);

// The stored record if the file holds a valid current-version record;
// never migrates, sets aside or writes.
std::optional<Settings> read_current_settings(const std::filesystem::path& folder);

// Sets settings.json aside and gives the defaults with status recovered.
SettingsLoad recover_settings(const std::filesystem::path& folder);

}  // namespace dicewick::persist
