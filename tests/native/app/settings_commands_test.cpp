/*
 * Runs the settings and favorites commands against files in a folder and compares the answer, the
 * stored bytes and the state kept in memory. A test usually lays down a file with put(), sends a
 * command with call() and reads the result back with file() or settings_json(). Failures are
 * provoked by placing a directory where a command needs to create a file. Together the tests fix
 * how saving treats unreadable files, partly valid input and failed writes, and when memory
 * follows the disk.
 */
#include <gtest/gtest.h>

#include "links/links_state.hpp"
#include "persist/favorites_file.hpp"
#include "persist/settings_file.hpp"
#include "shell/favorite_shortcuts/state.hpp"
#include "shell/shortcut/state.hpp"
#include "support/commands_fixture.hpp"

namespace {

using namespace dicewick::persist;
using dicewick::Json;
using dicewick::testing::CommandsFixture;
using dicewick::testing::describe;
using dicewick::testing::is_error;
using dicewick::testing::is_null;
namespace fs = std::filesystem;

// Values that the commands below change start out different here, so a save that does nothing is
// noticed. The seeded flag, the update check time and the Discord name belong to none of those
// commands and must come through unchanged.
Settings full_settings() {
  Settings s;
  s.shortcut = "Ctrl+Shift+R";
  s.seeded = true;
  s.three_d = false;
  s.last_update_check = 1700000000;
  s.dice_color = "onyx";
  s.tray_color = "#102030";
  s.dice_sounds = false;
  s.natural_twenty_sound = false;
  s.natural_one_sound = true;
  s.allow_links = true;
  s.discord_name = "Ana";
  s.last_custom = LastCustom{"Old", "2d6", RollMode::Normal};
  return s;
}

class SettingsCommands : public CommandsFixture {
 protected:
  // Returns a copy, made while the lock is still held: the return value is built before the guard
  // is destroyed.
  std::vector<std::pair<std::string, std::string>> links_index() {
    auto& links = app.states.get<dicewick::links::Links>();
    std::lock_guard lock(links.mutex);
    return links.favorites;
  }
  // The bindings that should be registered, which need not be the ones the system has accepted.
  std::vector<dicewick::shell::favorite_shortcuts::Binding> wanted_shortcuts() {
    auto& state = app.states.get<dicewick::shell::favorite_shortcuts::FavoriteShortcuts>();
    std::lock_guard lock(state.mutex);
    return state.wanted;
  }
  bool links_allowed() {
    auto& links = app.states.get<dicewick::links::Links>();
    std::lock_guard lock(links.mutex);
    return links.allow_links;
  }
};

TEST_F(SettingsCommands, EachCommandChangesOnlyItsOwnMembers) {
  struct Case {
    const char* command;
    Json args;
    Json changed;  // members that differ afterwards
  };
  const std::vector<Case> cases = {
      {"save_shortcut", {{"shortcut", "Ctrl+Alt+9"}}, {{"shortcut", "Ctrl+Alt+9"}}},
      {"save_shortcut", {{"shortcut", ""}}, {{"shortcut", ""}}},
      {"save_three_d", {{"enabled", true}}, {{"threeD", true}}},
      {"save_sounds",
       {{"dice", true}, {"naturalTwenty", true}, {"naturalOne", false}},
       {{"diceSounds", true}, {"naturalTwentySound", true}, {"naturalOneSound", false}}},
      {"save_appearance",
       {{"diceColor", "#d67a3e"}, {"trayColor", "#402f26"}},
       {{"diceColor", "#d67a3e"}, {"trayColor", "#402f26"}}},
      {"save_allow_links", {{"allowed", false}}, {{"allowLinks", false}}},
      {"save_last_custom",
       {{"roll", {{"name", "Sneak"}, {"expression", " 3d6 "}, {"mode", "disadvantage"}}}},
       {{"lastCustom", {{"name", "Sneak"}, {"expression", " 3d6 "}, {"mode", "disadvantage"}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    Json base = settings_to_json(full_settings());
    Json stored = base;
    // A member the program does not know. It is put in the stored file but not in base, so the
    // comparison below expects the save to drop it.
    stored["notOurs"] = 1;
    // Rewritten for each case, so no case builds on the result of the one before.
    put("settings.json", write_pretty(stored));
    auto answer = call(c.command, c.args);
    EXPECT_TRUE(is_null(answer)) << describe(answer);
    // Lays the expected changes over the starting settings. Comparing the whole file then also
    // catches a command that touches a neighbouring member.
    for (const auto& [key, value] : c.changed.items()) base[key] = value;
    EXPECT_EQ(file("settings.json"), write_pretty(base));
    EXPECT_FALSE(has("favorites.json"));
  }
  // The save_allow_links case turned this off. The next case started from a file with allowLinks
  // true, yet saving another setting does not load that back into memory.
  EXPECT_FALSE(links_allowed());
}

TEST_F(SettingsCommands, SaveFavoritesLeavesTheSettingsAlone) {
  // Compact spacing and an unknown member, both of which a rewrite would change; equal bytes show
  // that the file was left alone.
  put("settings.json", "{\"schemaVersion\": 2, \"shortcut\": \"x\", \"seeded\": false, \"other\": 1}");
  const std::string settings = file("settings.json");
  EXPECT_EQ(call("save_favorites", {{"favorites", Json::array()}}).body, "[]");
  EXPECT_EQ(file("settings.json"), settings);
  EXPECT_EQ(file("favorites.json"), favorites_file_bytes(Favorites{}));
}

TEST_F(SettingsCommands, FreshInstallationAndUnreadableSettingsStartFromTheDefaults) {
  ASSERT_TRUE(is_null(call("save_three_d", {{"enabled", false}})));
  Settings expected;
  expected.three_d = false;
  EXPECT_EQ(file("settings.json"), settings_file_bytes(expected));

  // The doubled comma makes this invalid JSON. The old bytes move to the .corrupt file and the
  // save goes on from defaults, so the seeded flag and the old shortcut do not survive in
  // settings.json.
  put("settings.json", "{\"schemaVersion\": 2, \"shortcut\": \"Ctrl+K\", \"seeded\": true,,}");
  ASSERT_TRUE(is_null(call("save_shortcut", {{"shortcut", "Ctrl+J"}})));
  EXPECT_EQ(file("settings.json.corrupt"), "{\"schemaVersion\": 2, \"shortcut\": \"Ctrl+K\", \"seeded\": true,,}");
  expected = Settings{};
  expected.shortcut = "Ctrl+J";
  EXPECT_EQ(file("settings.json"), settings_file_bytes(expected));
}

TEST_F(SettingsCommands, UnreadableSettingsThatCannotBeSetAsideAreNotOverwritten) {
  put("settings.json", "{broken");
  // A file cannot be renamed over a directory, and the entry inside keeps the directory from being
  // removed as an empty one. Setting the file aside therefore fails.
  fs::create_directories(folder / "settings.json.corrupt" / "x");
  auto answer = call("save_three_d", {{"enabled", true}});
  EXPECT_EQ(answer.kind, dicewick::platform::Answer::Kind::Error);
  EXPECT_EQ(file("settings.json"), "{broken");
}

TEST_F(SettingsCommands, AppearanceStoresEachValidColourAndWriteFailuresComeFirst) {
  // The two colours are judged separately. In the first case copper is stored while Dark-Felt is
  // refused, so the tray keeps #102030 from full_settings(), and the answer is still an error.
  struct Case {
    const char* dice;
    const char* tray;
    const char* stored_dice;
    const char* stored_tray;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"copper", "Dark-Felt", "copper", "#102030", true},
      {"#d67a3e", "#402f26", "#d67a3e", "#402f26", false},
      {"#GGGGGG", "felt", "onyx", "felt", true},
      {"", "#12345", "onyx", "#102030", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dice) + " / " + c.tray);
    put("settings.json", settings_file_bytes(full_settings()));
    auto answer = call("save_appearance", {{"diceColor", c.dice}, {"trayColor", c.tray}});
    if (c.refused) {
      EXPECT_TRUE(is_error(answer, "not a color")) << describe(answer);
    } else {
      EXPECT_TRUE(is_null(answer)) << describe(answer);
    }
    EXPECT_EQ(settings_json()["diceColor"], c.stored_dice);
    EXPECT_EQ(settings_json()["trayColor"], c.stored_tray);
  }
  // Blocks the temporary file that the save goes through. Bad is also no valid colour, but the
  // write error has to be the one reported.
  fs::create_directories(folder / "settings.json.tmp" / "x");
  auto answer = call("save_appearance", {{"diceColor", "copper"}, {"trayColor", "Bad"}});
  EXPECT_EQ(answer.kind, dicewick::platform::Answer::Kind::Error);
  EXPECT_NE(answer.body, "not a color");
}

TEST_F(SettingsCommands, LastCustomLimitsCountCodePoints) {
  // One code point in two bytes. 34 letters and two of these make 36 characters but 38 bytes, so a
  // limit counted in bytes would refuse the first case.
  const std::string e_acute = "\xC3\xA9";
  struct Case {
    const char* label;
    Json roll;
    const char* refusal;  // nullptr: stored as given
  };
  // The name may have 36 characters and may be empty. The expression may have 120 once the spaces
  // around it are left out: 2 + 120 + 1 is accepted, and spaces alone are refused as empty.
  const std::vector<Case> cases = {
      {"36-character name",
       {{"name", std::string(34, 'n') + e_acute + e_acute}, {"expression", "1d20"}, {"mode", "normal"}},
       nullptr},
      {"37-character name",
       {{"name", std::string(35, 'n') + e_acute + e_acute}, {"expression", "1d20"}, {"mode", "normal"}},
       "not a custom roll"},
      {"120 characters with spaces around",
       {{"name", ""}, {"expression", "  " + std::string(120, '7') + " "}, {"mode", "normal"}},
       nullptr},
      {"121 characters",
       {{"name", ""}, {"expression", std::string(121, '7')}, {"mode", "normal"}},
       "not a custom roll"},
      {"only spaces", {{"name", "x"}, {"expression", "   "}, {"mode", "normal"}}, "not a custom roll"},
      {"array form", Json::array({"", "2d6", "advantage"}), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    put("settings.json", settings_file_bytes(full_settings()));
    const std::string before = file("settings.json");
    auto answer = call("save_last_custom", {{"roll", c.roll}});
    if (c.refusal) {
      EXPECT_TRUE(is_error(answer, c.refusal)) << describe(answer);
      EXPECT_EQ(file("settings.json"), before);
    } else {
      EXPECT_TRUE(is_null(answer)) << describe(answer);
      // The roll may arrive as an array in the order name, expression, mode. Reading and writing
      // it again gives the form the file should hold, whichever form was sent.
      EXPECT_EQ(settings_json()["lastCustom"], write_last_custom(read_last_custom(c.roll).value()));
    }
  }
  // Two elements instead of three fail while the arguments are decoded, before the roll's limits
  // are checked, hence the different message.
  auto shape = call("save_last_custom", {{"roll", Json::array({"", "2d6"})}});
  EXPECT_EQ(shape.kind, dicewick::platform::Answer::Kind::Error);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(shape.body.rfind("invalid args `roll` for command `save_last_custom`: ", 0), 0u) << shape.body;
}

TEST_F(SettingsCommands, SaveFavoritesUpdatesLinksAndShortcutsOnlyAfterTheWrite) {
  // Covers lenient input: a shortcut with spaces around it is trimmed, a blank one gives no
  // binding, and a mode written as an object with a null value is read like the plain word.
  Json list = Json::array({
      {{"id", "a"}, {"name", "Axe"}, {"expression", "1d20"}, {"mode", "normal"}, {"shortcut", " Ctrl+1 "}},
      {{"id", "a"}, {"name", "Again"}, {"expression", "1d6"}, {"mode", {{"advantage", nullptr}}}, {"shortcut", "  "}},
  });
  auto answer = call("save_favorites", {{"favorites", list}});
  // Two favorites were saved, so the empty list in the answer is not an echo of what was stored.
  EXPECT_EQ(answer.body, "[]") << describe(answer);
  auto stored = decode_favorites(file("favorites.json"));
  ASSERT_EQ(stored.favorites.size(), 2u);  // same id twice: both kept
  EXPECT_EQ(stored.favorites[1].mode, RollMode::Advantage);
  EXPECT_EQ(links_index(), (std::vector<std::pair<std::string, std::string>>{{"a", "Axe"}, {"a", "Again"}}));
  EXPECT_EQ(wanted_shortcuts(), (std::vector<dicewick::shell::favorite_shortcuts::Binding>{{"a", "Ctrl+1"}}));

  // A failed write changes nothing else.
  put("settings.json", settings_file_bytes(full_settings()));
  fs::create_directories(folder / "favorites.json.tmp" / "x");
  // Taken after the blocking directory is made, so that directory is part of both snapshots.
  const auto before = snapshot();
  // An empty list would clear the index and the shortcuts if it were applied before the write, so
  // the unchanged sizes below prove the order.
  auto failed = call("save_favorites", {{"favorites", Json::array()}});
  EXPECT_EQ(failed.kind, dicewick::platform::Answer::Kind::Error) << describe(failed);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(links_index().size(), 2u);
  EXPECT_EQ(wanted_shortcuts().size(), 1u);

  // An empty list empties the index and the wanted shortcuts.
  fs::remove_all(folder / "favorites.json.tmp");
  EXPECT_EQ(call("save_favorites", {{"favorites", Json::array()}}).body, "[]");
  EXPECT_TRUE(links_index().empty());
  EXPECT_TRUE(wanted_shortcuts().empty());
}

TEST_F(SettingsCommands, AnUnreadableFavoritesFileIsSetAsideBeforeItIsReplaced) {
  put("favorites.json", "[{\"id\": \"hand-edited\",");
  EXPECT_EQ(call("save_favorites", {{"favorites", Json::array()}}).body, "[]");
  EXPECT_EQ(file("favorites.json.corrupt"), "[{\"id\": \"hand-edited\",");
  EXPECT_EQ(file("favorites.json"), favorites_file_bytes(Favorites{}));

  // When it cannot be set aside, it is not replaced either.
  put("favorites.json", "{oops");
  // The earlier save left a file under this name, and a directory cannot be created until it is
  // gone.
  fs::remove(folder / "favorites.json.corrupt");
  fs::create_directories(folder / "favorites.json.corrupt" / "x");
  auto refused = call("save_favorites", {{"favorites", Json::array()}});
  EXPECT_EQ(refused.kind, dicewick::platform::Answer::Kind::Error);
  EXPECT_EQ(file("favorites.json"), "{oops");
}

TEST_F(SettingsCommands, AllowLinksSwitchesInMemoryEvenWhenNothingCanBeStored) {
  // With neither variable set there is no place to store settings, so the save must fail.
  dicewick::testing::EnvVar no_xdg("XDG_DATA_HOME", std::nullopt);
  dicewick::testing::EnvVar no_home("HOME", std::nullopt);
  auto answer = call("save_allow_links", {{"allowed", false}});
  EXPECT_EQ(answer.kind, dicewick::platform::Answer::Kind::Error);
  // Unlike the favorites, this switch takes effect before the write: turning links off holds for
  // the running program even though the command answers with an error.
  EXPECT_FALSE(links_allowed());
}

}  // namespace
