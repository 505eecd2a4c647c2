// Bad input gets an error and loses nothing: every refused call leaves the
// stored files byte-identical.
#include <gtest/gtest.h>

#include "persist/favorites_file.hpp"
#include "persist/settings_file.hpp"
#include "persist/stored_state.hpp"
#include "support/commands_fixture.hpp"

namespace {

using namespace dicewick::persist;
using dicewick::Json;
using dicewick::platform::Answer;
using dicewick::platform::Call;
using dicewick::testing::CommandsFixture;
namespace fs = std::filesystem;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RefusedCommands : public CommandsFixture {};

// Leaves raw_body unset, so a media command receives arguments but no file bytes. The responder is
// attached later, in the loop that sends the calls.
Call json_call(const char* name, Json args) {
  Call c;
  c.name = name;
  c.args = std::move(args);
  return c;
}

// Always sets raw_body, even to "": an empty upload and a call without a body are different
// faults.
Call raw_call(const char* name, std::string body, std::map<std::string, std::string> headers = {}) {
  Call c;
  c.name = name;
  c.raw_body = std::move(body);
  c.headers = std::move(headers);
  return c;
}

// Fills the folder with one valid file of each kind, then sends calls that must be turned down and
// compares the whole folder after each one. A new command that can refuse its input belongs in
// this list.
TEST_F(RefusedCommands, LeaveEveryStoredFileByteIdentical) {
  // Written by the real writers in the current version, so a refused call that loads the settings
  // first finds nothing to migrate and has no reason to rewrite the file.
  Settings s;
  s.seeded = true;
  s.dice_color = "onyx";
  s.last_custom = LastCustom{"Old", "2d6", RollMode::Normal};
  put("settings.json", settings_file_bytes(s));
  put("favorites.json", favorites_file_bytes(Favorites{1, seed_favorites()}));
  put("tray-image.jpg", "\xFF\xD8\xFFimage");
  put("natural-20-sound", "twenty");
  put("natural-1-sound", "one");

  // Expression and mode are valid in the call that uses this, so the 37-character name is the one
  // thing wrong with it.
  const std::string long_name(37, 'n');
  std::vector<Call> calls;
  // Command names match exactly: a capital letter or a trailing space makes an unknown command.
  calls.push_back(json_call("Save_shortcut", {{"shortcut", "x"}}));
  calls.push_back(json_call("save_shortcut ", {{"shortcut", "x"}}));
  calls.push_back(json_call("save_shortcut", Json::object()));
  calls.push_back(json_call("save_shortcut", {{"shortcut", 5}}));
  calls.push_back(json_call("save_three_d", {{"enabled", "yes"}}));
  calls.push_back(json_call("save_three_d", {{"enabled", nullptr}}));
  // Partial arguments are refused as a whole; the valid "dice" value must not be saved on its own.
  // The same goes for save_appearance with one color below.
  calls.push_back(json_call("save_sounds", {{"dice", true}, {"naturalTwenty", true}}));
  calls.push_back(json_call("save_appearance", {{"diceColor", "Onyx"}, {"trayColor", "#12"}}));
  calls.push_back(json_call("save_appearance", {{"diceColor", "copper"}}));
  calls.push_back(json_call("save_allow_links", {{"allowed", 0}}));
  calls.push_back(
      json_call("save_last_custom", {{"roll", {{"name", long_name}, {"expression", "d6"}, {"mode", "normal"}}}}));
  calls.push_back(json_call("save_last_custom", {{"roll", {{"name", ""}, {"expression", " \t"}, {"mode", "normal"}}}}));
  calls.push_back(json_call("save_last_custom", {{"roll", {{"name", ""}, {"expression", "d6"}, {"mode", "Normal"}}}}));
  calls.push_back(json_call("save_last_custom", Json::object()));
  calls.push_back(json_call("save_favorites", {{"favorites", Json::array({{{"id", "a"}}})}}));
  calls.push_back(json_call("save_favorites", {{"favorites", Json::object()}}));
  // The first list fails because its fifth value is a number, the next because eight values are
  // one too many, even though the extra ones are null.
  calls.push_back(
      json_call("save_favorites", {{"favorites", Json::array({Json::array({"a", "b", "c", "normal", 1})})}}));
  calls.push_back(json_call(
      "save_favorites",
      {{"favorites", Json::array({Json::array({"a", "b", "c", "normal", nullptr, nullptr, nullptr, nullptr})})}}));
  calls.push_back(json_call("save_tray_image", {{"bytes", "\xFF\xD8\xFF"}}));
  calls.push_back(raw_call("save_tray_image", ""));
  calls.push_back(raw_call("save_tray_image", "\xFF\xD8"));
  calls.push_back(raw_call("save_tray_image", std::string(4'194'305, '\xFF')));
  calls.push_back(raw_call("save_sound", "x"));
  calls.push_back(raw_call("save_sound", "x", {{"slot", "natural-2"}}));
  // This slot is the name of an existing stored file. If a slot were used as a file name
  // unchecked, the call would overwrite the settings.
  calls.push_back(raw_call("save_sound", "x", {{"slot", "settings.json"}}));
  calls.push_back(raw_call("save_sound", "", {{"slot", "natural-20"}}));
  calls.push_back(raw_call("save_sound", std::string(2'097'153, 's'), {{"slot", "natural-1"}}));
  calls.push_back(json_call("save_sound", {{"slot", "natural-1"}}));
  calls.push_back(json_call("load_sound", {{"slot", "natural-2"}}));
  // The file at the end of this path is not the stored sound, but a slot containing a path has to
  // be refused before it is used at all.
  calls.push_back(json_call("remove_sound", {{"slot", "../natural-1-sound"}}));
  calls.push_back(json_call("remove_sound", {{"slot", 1}}));
  calls.push_back(json_call("remove_sound", Json::object()));

  // Taken once and never renewed, so a file damaged by one call also fails the comparison for the
  // calls after it; the first label reported is the culprit.
  const auto before = snapshot();
  for (auto& c : calls) {
    // Built before the call is moved into dispatch, and cut to 80 bytes to keep messages short.
    const std::string label = c.name + " " + dicewick::to_compact(c.args).substr(0, 80) + (c.raw_body ? " +body" : "");
    auto answer = std::make_shared<std::optional<Answer>>();
    c.responder = std::make_shared<dicewick::platform::Responder>([answer](Answer a) { *answer = std::move(a); });
    const bool handled = dicewick::runtime::dispatch_command(app, table, std::move(c));
    // An unknown name may go unhandled, and then no answer is expected. A handled call must
    // already have been answered with a non-empty error. The files are compared in both cases.
    if (handled) {
      ASSERT_TRUE(answer->has_value()) << label;
      EXPECT_EQ((*answer)->kind, Answer::Kind::Error) << label << " answered " << (*answer)->body;
      EXPECT_FALSE((*answer)->body.empty()) << label;
    }
    EXPECT_EQ(snapshot(), before) << label;
  }
}

// A file where the data folder (or the folder above it) should be: every
// save names the folder, nothing is called unreadable or set aside, and the
// file in the way stays as it was.
TEST_F(RefusedCommands, ADataFolderThatIsAFileIsNamedInEverySavesError) {
  // The text is the same for both obstacles: it names the data folder even when the file in the
  // way is its parent.
  const std::string expected = "cannot create the data folder " + folder.string() + ": Not a directory";
  for (const fs::path& in_the_way : {folder, folder.parent_path()}) {
    SCOPED_TRACE(in_the_way.string());
    // Clears the obstacle of the previous round, which may sit one level higher or lower than the
    // next one.
    fs::remove_all(folder.parent_path());
    dicewick::testing::write_file(in_the_way, "not a folder");
    const std::vector<Answer> answers = {
        call("save_shortcut", {{"shortcut", "Ctrl+K"}}),
        call("save_favorites", {{"favorites", Json::array()}}),
        upload("save_tray_image", "\xFF\xD8\xFFimage"),
        upload("save_sound", "twenty", {{"slot", "natural-20"}}),
    };
    for (const auto& answer : answers)
      EXPECT_TRUE(dicewick::testing::is_error(answer, expected)) << dicewick::testing::describe(answer);
    EXPECT_EQ(dicewick::testing::read_file(in_the_way), "not a folder");
    // Loading is gentler than saving: it still answers with a state, and the empty "recovered"
    // list says that no file was reported as damaged.
    const Answer loaded = call("load_state");
    ASSERT_EQ(loaded.kind, Answer::Kind::Json) << dicewick::testing::describe(loaded);
    EXPECT_EQ(Json::parse(loaded.body)["recovered"], Json::array());
    // The obstacle must be the single entry in its directory, so neither a temporary file nor a
    // renamed copy was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(in_the_way.parent_path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
