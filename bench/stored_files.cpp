// Times the stored-file paths on large inputs: reading settings files with
// many members and deep nesting, settings files at and above the size cap,
// and one save. Prints figures; not a test.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "persist/favorites_file.hpp"
#include "persist/settings_file.hpp"

namespace {

// Measures elapsed time on the steady clock, so a change of the system time cannot distort it. The
// work returns nothing; callers pass results out through variables captured by reference.
double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every added member has its own name, so none is a duplicate: a count of 2 with version 0 gives
// {"schemaVersion":0,"shortcut":"a","seeded":true,"k0":0,"k1":0}.
std::string many_members(int count, int version) {
  std::string text = "{\"schemaVersion\":" + std::to_string(version) + ",\"shortcut\":\"a\",\"seeded\":true";
  for (int i = 0; i < count; ++i) text += ",\"k" + std::to_string(i) + "\":0";
  return text + "}";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dicewick::persist;
  for (int count : {1000, 10000, 100000}) {
    for (int version : {2, 0}) {
      const std::string text = many_members(count, version);
      Decoded kind = Decoded::Unreadable;
      const double s = seconds_of([&] { kind = decode_settings(text).kind; });
      std::printf("settings, %6d members, version %d (%7zu bytes): %s in %.4f s\n", count, version, text.size(),
                  kind == Decoded::Unreadable ? "unreadable" : "read", s);
    }
  }
  // With the outer pair the object sits inside 200001 arrays. The decoded result is dropped, so
  // only the time is reported.
  const std::string deep = "[" + std::string(200000, '[') + "{\"id\":1}" + std::string(200000, ']') + "]";
  std::printf("favourites, 200000 levels deep: %.4f s\n", seconds_of([&] { (void)decode_favorites(deep); }));

  // This folder is deleted with all its contents after each size and again at the end, so an
  // argument must name one that holds nothing worth keeping.
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "dicewick-bench-stored";

  // A valid file with a long display name: at the size cap it is read on
  // every settings change; above it, it is set aside without being read.
  for (const std::size_t size : {std::size_t{1024}, std::size_t{kSettingsFileLimit}, std::size_t{50} << 20}) {
    Settings settings;
    settings.seeded = true;
    settings.discord_name = "";
    // The name fills what the measured bytes leave of the target: if they come to 200, size 1024
    // gives 824 letters. The subtraction is unsigned, so a size below the measured bytes would
    // wrap to a huge length.
    settings.discord_name = std::string(size - settings_file_bytes(settings).size(), 'n');
    const std::string bytes = settings_file_bytes(settings);
    std::filesystem::create_directories(folder);
    std::FILE* out = std::fopen((folder / "settings.json").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Closing flushes the buffered bytes, so it must come before the load.
    std::fclose(out);
    LoadStatus status = LoadStatus::Missing;
    const double load = seconds_of([&] { status = load_settings(folder).status; });
    // Runs on whatever the load left in the folder, so swapping the two would change both figures.
    const double change = seconds_of([&] { (void)update_settings(folder, [](Settings& s) { s.three_d = true; }); });
    std::printf("settings.json of %9zu bytes: load %s in %.2f ms, then one settings change %.2f ms\n", bytes.size(),
                status == LoadStatus::Loaded ? "read" : "set aside", load * 1000, change * 1000);
    std::filesystem::remove_all(folder);
  }
  Favorites favorites;
  for (int i = 0; i < 1000; ++i)
    favorites.favorites.push_back({"id" + std::to_string(i), "Name", "1d20+5", RollMode::Normal, "1d8", {}, {}});
  const int saves = 50;
  // The total is in seconds: 0.5 s over 50 saves prints as 10 ms each.
  const double total = seconds_of([&] {
    for (int i = 0; i < saves; ++i) (void)save_favorites_file(folder, favorites);
  });
  std::printf("save of 1000 favourites (%zu bytes, with fsync): %.2f ms each\n", favorites_file_bytes(favorites).size(),
              total * 1000 / saves);
  std::filesystem::remove_all(folder);
}
