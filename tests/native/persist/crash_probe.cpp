// Saves settings.json and favorites.json over and over, switching between
// two versions and starting with the one given, until it is killed. With
// --init it writes version 0 once and exits. Writes one byte to standard output when it starts saving.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "crash_contents.hpp"
#include "persist/favorites_file.hpp"
#include "persist/settings_file.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path folder = argv[1];
  const std::string mode = argc > 2 ? argv[2] : "1";
  const bool init = mode == "--init";
  using namespace dicewick::persist;
  if (init) {
    return save_settings(folder, persist_test::crash_settings(0)) &&
                   save_favorites_file(folder, persist_test::crash_favorites(0))
               ? 0
               : 1;
  }
  (void)::write(STDOUT_FILENO, "r", 1);
  for (int version = mode == "0" ? 0 : 1;; version ^= 1) {
    (void)save_settings(folder, persist_test::crash_settings(version));
    (void)save_favorites_file(folder, persist_test::crash_favorites(version));
  }
}
