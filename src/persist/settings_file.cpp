#include "persist/settings_file.hpp"

#include <cerrno>

#include "persist/files.hpp"

namespace dicewick::persist {

namespace {

// The version a settings value claims: a missing member (or a value that is
// not an object at all) is version 0; anything but an integer 0..2 is none.
std::optional<std::uint64_t> schema_version_of(const Json& value) {
  if (!value.is_object()) return 0;
  auto it = value.find("schemaVersion");
  if (it == value.end()) return 0;
  if (!it->is_number_unsigned()) return std::nullopt;
  const auto version = it->get<std::uint64_t>();
  if (version > kSettingsSchemaVersion) return std::nullopt;
  return version;
}

}  // namespace

Result<Json> migrate_settings(Json value, int from) {
  if (!value.is_object()) return make_error("settings to migrate are not an object");
  if (from == 0) {
    // The defaults with every old member copied over them: the old object
    // plus each default member it lacks. Built this way round, the old
    // members are never copied (they may nest deeply) and only the few
    // defaults are inserted.
    const Json defaults = settings_to_json(Settings{});
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
      if (!value.contains(it.key())) set_member(value, it.key(), it.value());
    }
    return value;
  }
  set_member(value, "threeD", nullptr);
  return value;
}

SettingsDecode decode_settings(std::string_view bytes) {
  auto parsed = parse_json_strict(bytes);
  if (!parsed) return {};
  Json value = std::move(parsed).value();
  const auto version = schema_version_of(value);
  if (!version) return {};
  if (*version == kSettingsSchemaVersion) {
    auto settings = read_settings(value);
    if (!settings) return {};
    return {Decoded::Loaded, std::move(settings).value()};
  }
  if (*version == 0) {
    auto step = migrate_settings(std::move(value), 0);
    if (!step) return {};
    value = std::move(step).value();
    set_member(value, "schemaVersion", 1);
  }
  auto step = migrate_settings(std::move(value), 1);
  if (!step) return {};
  value = std::move(step).value();
  set_member(value, "schemaVersion", kSettingsSchemaVersion);
  auto settings = read_settings(value);
  if (!settings) return {};
  return {Decoded::Migrated, std::move(settings).value()};
}

SettingsLoad recover_settings(const std::filesystem::path& folder) {
  SettingsLoad load{Settings{}, LoadStatus::Recovered, std::nullopt};
  if (auto moved = set_aside(folder, kSettingsFile); !moved) load.kept_unreadable = moved.error();
  return load;
}

SettingsLoad load_settings(const std::filesystem::path& folder) {
  auto read = read_whole_file(folder, kSettingsFile, kSettingsFileLimit);
  if (read.kind == ReadOutcome::Kind::Missing) return {Settings{}, LoadStatus::Missing, std::nullopt};
  if (read.kind == ReadOutcome::Kind::Failed) return recover_settings(folder);
  auto decoded = decode_settings(read.bytes);
  switch (decoded.kind) {
    case Decoded::Loaded: return {std::move(decoded.settings), LoadStatus::Loaded, std::nullopt};
    case Decoded::Migrated:
      // A failed write-back is retried at the next load.
      (void)save_settings(folder, decoded.settings);
      return {std::move(decoded.settings), LoadStatus::Migrated, std::nullopt};
    case Decoded::Unreadable: break;
  }
  return recover_settings(folder);
}

Status save_settings(const std::filesystem::path& folder, const Settings& settings) {
  const std::string bytes = settings_file_bytes(settings);
  // A file that the next load would set aside is not written.
  if (bytes.size() > kSettingsFileLimit) return make_error(system_error_text(EFBIG));
  return write_json_file(folder, kSettingsFile, bytes);
}

Status update_settings(const std::filesystem::path& folder, const std::function<void(Settings&)>& change) {
  SettingsLoad load = load_settings(folder);
  if (load.kept_unreadable) return *load.kept_unreadable;
  change(load.settings);
  return save_settings(folder, load.settings);
}

std::optional<Settings> read_current_settings(const std::filesystem::path& folder) {
  auto read = read_whole_file(folder, kSettingsFile, kSettingsFileLimit);
  if (read.kind != ReadOutcome::Kind::Read) return std::nullopt;
  auto decoded = decode_settings(read.bytes);
  if (decoded.kind != Decoded::Loaded) return std::nullopt;
  return std::move(decoded.settings);
}

}  // namespace dicewick::persist
