/*
 * Runs the load_state command against real files in the fixture's folder and checks two things:
 * the JSON answer, and the bytes left on disk afterwards. A test first puts files in place, often
 * takes a snapshot or a copy of settings.json, then loads and compares. The seeded flag in
 * settings.json links many of the cases, since it decides whether a missing favourites file is
 * filled with the starter entries. The last test leaves load_state aside and covers the removal of
 * leftover temporary files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "persist/favorites_file.hpp"
#include "persist/settings_file.hpp"
#include "persist/stored_state.hpp"
#include "support/commands_fixture.hpp"

namespace {

using namespace dicewick::persist;
using dicewick::Json;
using dicewick::testing::CommandsFixture;
using dicewick::testing::describe;
using dicewick::testing::read_file;
using dicewick::testing::write_file;
namespace fs = std::filesystem;

class StoredStateLoad : public CommandsFixture {
 protected:
  // Uses EXPECT because ASSERT macros cannot be used in a function that returns a value. An answer
  // of another kind therefore gives a null Json, and its body is never parsed.
  Json load_state() {
    auto answer = call("load_state");
    EXPECT_EQ(answer.kind, dicewick::platform::Answer::Kind::Json) << describe(answer);
    return answer.kind == dicewick::platform::Answer::Kind::Json ? Json::parse(answer.body) : Json();
  }
  void put_settings(const Settings& s) { put("settings.json", settings_file_bytes(s)); }
  // Default settings with the starter decision already made. A load then adds no favourites and
  // leaves settings.json alone, which the byte comparisons in later tests depend on.
  static Settings seeded() {
    Settings s;
    s.seeded = true;
    return s;
  }
  // Keeps the order of the answer, so comparing the result checks the order of favourites as well
  // as their presence.
  std::vector<std::string> ids(const Json& state) {
    std::vector<std::string> out;
    for (const auto& f : state["favorites"]) out.push_back(f["id"].get<std::string>());
    return out;
  }
};

TEST_F(StoredStateLoad, FirstStartSeedsAndRecordsTheDecision) {
  auto answer = call("load_state");
  // Compares the raw text, not parsed JSON, so member order and spacing are fixed too. Unset
  // damage and critical are left out of a favourite, while unset threeD and lastCustom appear as
  // null.
  EXPECT_EQ(
      answer.body,
      R"({"shortcut":"Alt+Shift+D","favorites":[)"
      R"({"id":"seed-longsword","name":"Longsword","expression":"1d20+5","mode":"normal","damage":"1d8+3","critical":"2d8+3"},)"
      R"({"id":"seed-stealth","name":"Stealth","expression":"1d20+7","mode":"normal"},)"
      R"({"id":"seed-fireball","name":"Fireball","expression":"8d6","mode":"normal"}],)"
      R"("recovered":[],"threeD":null,"unavailableShortcuts":[],)"
      R"("appearance":{"diceColor":"copper","trayColor":"dark-felt","trayImage":false},)"
      R"("sounds":{"dice":true,"naturalTwenty":true,"naturalOne":true,"customNaturalTwenty":false,"customNaturalOne":false},)"
      R"("allowLinks":true,"lastCustom":null})");
  // Both halves must reach the disk: the starter favourites as a version 1 file, and the flag that
  // stops them from being added again.
  EXPECT_EQ(file("favorites.json"), favorites_file_bytes(Favorites{1, seed_favorites()}));
  EXPECT_EQ(file("settings.json"), settings_file_bytes(seeded()));
  // The second start finds the decision made and changes nothing.
  const auto after_first = snapshot();
  EXPECT_EQ(ids(load_state()), (std::vector<std::string>{"seed-longsword", "seed-stealth", "seed-fireball"}));
  EXPECT_EQ(snapshot(), after_first);
}

TEST_F(StoredStateLoad, FavoritesFileMatrix) {
  const std::string one_favorite =
      favorites_file_bytes(Favorites{1, {Favorite{"x", "Axe", "1d12", RollMode::Normal, {}, {}, {}}}});
  struct Case {
    const char* label;
    // The flag as stored in settings.json before the load; afterwards it must be true in every
    // case.
    bool seeded;
    std::optional<std::string> content;  // favorites.json before; nullopt: absent
    std::vector<std::string> ids;        // the answer's favourites
    bool recovered;                      // "favorites.json" reported and set aside
    std::optional<std::string> written;  // favorites.json afterwards; nullopt: as before
  };
  // Starter favourites need both a false flag and an absent file, so no case here gets them, not
  // even an unreadable or empty file with the flag false. A legacy file is a bare list: its
  // entries get new ids by position, so "mine" becomes "fav-1", and the file is rewritten as
  // version 1. One entry that is not an object sets the whole file aside, with no partial rescue.
  // The version must be the integer 1, so 0, 2 and 1.0 are refused. The 200000 nested brackets sit
  // in an unknown member, which must be dropped without failing the load.
  const std::vector<Case> cases = {
      {"not seeded, a valid file", false, one_favorite, {"x"}, false, std::nullopt},
      {"seeded, no file", true, std::nullopt, {}, false, std::nullopt},
      {"not seeded, unreadable file", false, "[{]", {}, true, std::nullopt},
      {"legacy list with an array entry",
       true,
       R"([{"id":"mine","name":"A","expression":"d4","mode":"normal"},["b","B","d6",{"advantage":null}]])",
       {},
       true,
       std::nullopt},
      {"legacy list of objects",
       true,
       R"([{"id":"mine","name":"A","expression":"d4","mode":"normal"},{"name":"B","expression":"d6","mode":"advantage"}])",
       {"fav-1", "fav-2"},
       false,
       favorites_file_bytes(Favorites{1,
                                      {Favorite{"fav-1", "A", "d4", RollMode::Normal, {}, {}, {}},
                                       Favorite{"fav-2", "B", "d6", RollMode::Advantage, {}, {}, {}}}})},
      {"legacy entry with a deeply nested member",
       true,
       "[{\"x\":" + std::string(200000, '[') + std::string(200000, ']') +
           ",\"name\":\"A\",\"expression\":\"d4\",\"mode\":\"normal\"}]",
       {"fav-1"},
       false,
       favorites_file_bytes(Favorites{1, {Favorite{"fav-1", "A", "d4", RollMode::Normal, {}, {}, {}}}})},
      {"legacy list with a string", true, R"(["Longsword"])", {}, true, std::nullopt},
      {"empty legacy list", false, "[]", {}, false, favorites_file_bytes(Favorites{})},
      {"object without version", true, R"({"favorites":[]})", {}, true, std::nullopt},
      {"version 0", true, R"({"schemaVersion":0,"favorites":[]})", {}, true, std::nullopt},
      {"version 2", true, R"({"schemaVersion":2,"favorites":[]})", {}, true, std::nullopt},
      {"version 1.0", true, R"({"schemaVersion":1.0,"favorites":[]})", {}, true, std::nullopt},
      {"version 1 with a bad entry", true, R"({"schemaVersion":1,"favorites":[{"id":"a"}]})", {}, true, std::nullopt},
      {"a number", false, "1", {}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what the previous case left. Otherwise an old favorites.json would still be there in
    // the case that expects none, and an old .corrupt file could be mistaken for a new one.
    fs::remove_all(folder);
    Settings settings;
    settings.seeded = c.seeded;
    put_settings(settings);
    if (c.content) put("favorites.json", *c.content);
    Json state = load_state();
    EXPECT_EQ(ids(state), c.ids);
    EXPECT_EQ(state["recovered"], c.recovered ? Json::array({"favorites.json"}) : Json::array());
    // Holds even when the load found a broken file, so the decision counts as made and a later
    // start with no favourites file stays empty.
    EXPECT_EQ(settings_json()["seeded"], true);
    if (c.recovered) {
      // The set-aside copy must match the original byte for byte. Each recovered case has content,
      // so the dereference is valid.
      EXPECT_EQ(file("favorites.json.corrupt"), *c.content);
      EXPECT_FALSE(has("favorites.json"));
    } else if (c.content) {
      // Without a written value the file must be unchanged: the valid "Axe" file keeps its exact
      // bytes, while a legacy list is replaced by its version 1 form.
      EXPECT_EQ(file("favorites.json"), c.written.value_or(*c.content));
    } else {
      // Reached by the seeded case with no file: the load answers with an empty list and does not
      // create a file for it.
      EXPECT_FALSE(has("favorites.json"));
    }
  }
}

TEST_F(StoredStateLoad, BothFilesSetAsideAreListedInOrderAndStartupsListOnlyOnce) {
  put("settings.json", "nope");
  put("favorites.json", "nope");
  // What start-up set aside is told to the first load_state, merged with
  // what that load sets aside itself, each name once.
  set_startup_recovered(app, {"settings.json"});
  // settings.json is named by start-up and also found broken by this load, yet it appears once. It
  // comes before favorites.json.
  EXPECT_EQ(load_state()["recovered"], Json::array({"settings.json", "favorites.json"}));
  // The first load used up the start-up list and set both broken files aside, so nothing is left
  // to report.
  EXPECT_EQ(load_state()["recovered"], Json::array());
  // A list handed over later is reported too, although this load finds nothing broken itself, and
  // it is again used up by one answer.
  set_startup_recovered(app, {"favorites.json"});
  EXPECT_EQ(load_state()["recovered"], Json::array({"favorites.json"}));
  EXPECT_EQ(load_state()["recovered"], Json::array());
}

TEST_F(StoredStateLoad, UnreadableSettingsThatCannotBeSetAsideAreNeitherOverwrittenNorSeeded) {
  put("settings.json", "{broken");
  // A folder that is not empty takes the name the broken file would be moved to, so a plain rename
  // onto it fails.
  fs::create_directories(folder / "settings.json.corrupt" / "x");
  const auto before = snapshot();
  Json state = load_state();
  // The file is reported even though it could not be moved. The favourites stay empty because the
  // decision to seed could not be recorded without overwriting the unreadable settings.
  EXPECT_EQ(state["recovered"], Json::array({"settings.json"}));
  EXPECT_EQ(state["favorites"], Json::array());
  EXPECT_EQ(snapshot(), before);
}

TEST_F(StoredStateLoad, ColoursFallBackOnlyWhenUnsetOrInvalid) {
  struct Case {
    std::optional<std::string> dice, tray;
    const char* dice_shown;
    const char* tray_shown;
  };
  // The test is on the form of the value, not on a list of known presets: "no-such-preset" passes
  // through, and hex keeps its letter case. A capital letter, an underscore, an empty string or an
  // unset value gives the default, "copper" for dice and "dark-felt" for the tray.
  const std::vector<Case> cases = {
      {"#d67a3e", "#402F26", "#d67a3e", "#402F26"},
      {"mossy-green", "no-such-preset", "mossy-green", "no-such-preset"},
      {"Copper", "dark_felt", "copper", "dark-felt"},
      {std::nullopt, "", "copper", "dark-felt"},
  };
  for (const auto& c : cases) {
    Settings s = seeded();
    s.dice_color = c.dice;
    s.tray_color = c.tray;
    put_settings(s);
    // Copied before the load to show that the fallback lives only in the answer: "Copper" stays in
    // the file while the answer says "copper".
    const std::string stored = file("settings.json");
    Json state = load_state();
    EXPECT_EQ(state["appearance"]["diceColor"], c.dice_shown);
    EXPECT_EQ(state["appearance"]["trayColor"], c.tray_shown);
    EXPECT_EQ(file("settings.json"), stored);
  }
}

TEST_F(StoredStateLoad, MediaPresenceFollowsSizeAndSignature) {
  put_settings(seeded());
  const std::string jpeg = "\xFF\xD8\xFF";
  struct Case {
    const char* label;
    std::optional<std::string> image, twenty, one;
    bool tray_image, custom_twenty, custom_one;
  };
  // The image limit includes the signature: 3 + 4194301 bytes is exactly 4 MiB and accepted, and
  // one more byte is refused. Sounds may have up to 2 MiB (2097152 bytes) and need only be
  // non-empty, with no signature check, so "x" counts as a sound.
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, false, false, false},
      {"largest image and sounds", jpeg + std::string(4'194'301, 'i'), std::string(2'097'152, 's'), "x", true, true,
       true},
      {"one byte too many", jpeg + std::string(4'194'302, 'i'), std::string(2'097'153, 's'), "", false, false, false},
      {"three signature bytes only", jpeg, std::nullopt, std::nullopt, true, false, false},
      {"two bytes", "\xFF\xD8", std::nullopt, std::nullopt, false, false, false},
      {"a PNG", "\x89PNG\r\n\x1a\n", std::nullopt, std::nullopt, false, false, false},
      {"empty image", "", std::nullopt, std::nullopt, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // An unset member writes nothing, so files from the previous case must go first or they would
    // be counted again.
    for (const char* name : {"tray-image.jpg", "natural-20-sound", "natural-1-sound"}) fs::remove(folder / name);
    if (c.image) put("tray-image.jpg", *c.image);
    if (c.twenty) put("natural-20-sound", *c.twenty);
    if (c.one) put("natural-1-sound", *c.one);
    Json state = load_state();
    EXPECT_EQ(state["appearance"]["trayImage"], c.tray_image);
    EXPECT_EQ(state["sounds"]["customNaturalTwenty"], c.custom_twenty);
    EXPECT_EQ(state["sounds"]["customNaturalOne"], c.custom_one);
  }
  // A folder under a media name is no file.
  for (const char* name : {"tray-image.jpg", "natural-20-sound"}) {
    // The last case leaves an empty tray-image.jpg behind, and a folder cannot be created while a
    // file holds that name.
    fs::remove(folder / name);
    fs::create_directories(folder / name);
  }
  Json state = load_state();
  EXPECT_EQ(state["appearance"]["trayImage"], false);
  EXPECT_EQ(state["sounds"]["customNaturalTwenty"], false);
}

TEST_F(StoredStateLoad, LastCustomIsHandedOnlyWhenValidAndStaysStored) {
  // Four bytes but two characters, so trimming has to recognise white space beyond ASCII.
  const std::string pad = " \xE2\x80\x83";  // a space and an em space
  struct Case {
    const char* label;
    LastCustom roll;
    bool handed;
  };
  // Limits count characters, not bytes, and the expression is measured after trimming. 119 digits
  // plus a two-byte letter are 121 bytes but 120 characters, which passes; 35 letters plus that
  // same letter make a name of 36, the longest accepted.
  const std::vector<Case> cases = {
      {"120 characters between white space",
       {"", pad + std::string(119, '1') + "\xC3\xA9" + pad, RollMode::Normal},
       true},
      {"121 characters after trimming", {"", pad + std::string(121, '1') + pad, RollMode::Normal}, false},
      {"only white space", {"", pad + pad, RollMode::Normal}, false},
      {"36-character name", {std::string(35, 'n') + "\xC3\xA9", "1d20", RollMode::Advantage}, true},
      {"37-character name", {std::string(36, 'n') + "\xC3\xA9", "1d20", RollMode::Advantage}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Settings s = seeded();
    s.last_custom = c.roll;
    put_settings(s);
    // A refused roll is only withheld from the answer; the load must not erase it from
    // settings.json.
    const std::string stored = file("settings.json");
    Json state = load_state();
    EXPECT_EQ(state["lastCustom"], c.handed ? write_last_custom(c.roll) : Json(nullptr));
    EXPECT_EQ(file("settings.json"), stored);
  }
}

TEST_F(StoredStateLoad, SwitchesThreeDAndUnavailableShortcuts) {
  Settings s = seeded();
  // The false values differ from what the first-start answer shows for unset switches, so they
  // prove that stored values are read. The natural twenty sound stays unset and must come out as
  // true.
  s.three_d = false;
  s.dice_sounds = false;
  s.natural_one_sound = true;
  s.allow_links = false;
  put_settings(s);
  {
    // The inner block ends the lock before load_state runs, so the mutex is not held while the
    // command gathers the list.
    auto& shortcuts = app.states.get<dicewick::shell::favorite_shortcuts::FavoriteShortcuts>();
    std::lock_guard lock(shortcuts.mutex);
    // Deliberately not alphabetical: the answer must keep this order.
    shortcuts.unavailable = {"b", "a"};
  }
  Json state = load_state();
  EXPECT_EQ(state["threeD"], false);
  EXPECT_EQ(state["sounds"]["dice"], false);
  EXPECT_EQ(state["sounds"]["naturalTwenty"], true);
  EXPECT_EQ(state["sounds"]["naturalOne"], true);
  EXPECT_EQ(state["allowLinks"], false);
  EXPECT_EQ(state["unavailableShortcuts"], Json::array({"b", "a"}));
}

TEST_F(StoredStateLoad, NoFolderIsTheAnswerAndNothingIsTouched) {
  // Named objects keep both variables unset until the test ends. With neither one there is no
  // place to derive the data folder from.
  dicewick::testing::EnvVar no_xdg("XDG_DATA_HOME", std::nullopt);
  dicewick::testing::EnvVar no_home("HOME", std::nullopt);
  auto answer = call("load_state");
  EXPECT_EQ(answer.kind, dicewick::platform::Answer::Kind::Error);
  EXPECT_NE(answer.body.find("XDG_DATA_HOME"), std::string::npos);
  EXPECT_FALSE(load_stored_state(app));
}

// A kill during a write leaves name.tmp beside the stored file; the next
// start removes exactly those names, and never what a link there points to.
TEST_F(StoredStateLoad, StaleTemporariesOfTheStoredFilesAreRemoved) {
  put("favorites.json", "kept");
  put("favorites.json.tmp", std::string(4096, 'x'));
  put("settings.json.tmp", "{\"schema");
  put("natural-1-sound.tmp", "ID3");
  // These two names only resemble a temporary of a stored file: one has an unknown base name, the
  // other an extra suffix. Both must survive.
  put("other.tmp", "not ours");
  put("tray-image.jpg.tmp.old", "not ours either");
  // A folder stays even under a matching name; only files and links are removed.
  fs::create_directories(folder / "natural-20-sound.tmp");
  const fs::path outside = folder.parent_path() / "outside.jpg";
  write_file(outside, "outside");
  // The link itself must go, while the file it points to, outside the folder, keeps its content.
  fs::create_symlink(outside, folder / "tray-image.jpg.tmp");

  auto removed = dicewick::persist::remove_stale_temporaries(app);
  // Sorted so that the check does not depend on the order in which the names are returned.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"favorites.json.tmp", "natural-1-sound.tmp", "settings.json.tmp",
                                               "tray-image.jpg.tmp"}));
  EXPECT_EQ(snapshot(), (std::map<std::string, std::string>{{"favorites.json", "kept"},
                                                            {"natural-20-sound.tmp", "<folder>"},
                                                            {"other.tmp", "not ours"},
                                                            {"tray-image.jpg.tmp.old", "not ours either"}}));
  EXPECT_EQ(read_file(outside), "outside");
}

}  // namespace
