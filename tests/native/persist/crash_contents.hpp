#pragma once
// The two versions of settings.json and favorites.json that the crash probe
// writes in turn. Large enough that a save takes a while to write.
#include <string>

#include "persist/records.hpp"

namespace persist_test {

inline dicewick::persist::Settings crash_settings(int version) {
  dicewick::persist::Settings s;
  s.seeded = true;
  s.shortcut = version ? "Ctrl+Alt+B" : "Ctrl+Alt+A";
  s.discord_name = std::string(version ? 30000 : 20000, version ? 'b' : 'a');
  return s;
}

inline dicewick::persist::Favorites crash_favorites(int version) {
  dicewick::persist::Favorites f;
  for (int i = 0; i < (version ? 400 : 300); ++i) {
    f.favorites.push_back({"id-" + std::to_string(i), version ? "Bow" : "Axe", "1d20+" + std::to_string(i),
                           dicewick::persist::RollMode::Normal, "1d8", std::nullopt, std::nullopt});
  }
  return f;
}

}  // namespace persist_test
