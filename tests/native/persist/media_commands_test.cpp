/*
 * Drives the commands that save, load and remove the tray image and the natural-1 and natural-20
 * sounds, and compares their answers with the bytes on disk. A typical test puts a known file in
 * place, sends a command through the fixture, checks the kind and text of the answer, and then
 * checks that a refusal left the old file alone. Images and sounds have different size caps, and
 * an image must also begin with a signature. The temporary name is checked as well, because an
 * image goes through tray-image.jpg.tmp before it takes its final name.
 */
#include <gtest/gtest.h>

#include "support/commands_fixture.hpp"

namespace {

using dicewick::Json;
using dicewick::platform::Answer;
using dicewick::testing::CommandsFixture;
using dicewick::testing::describe;
using dicewick::testing::is_error;
using dicewick::testing::is_null;
namespace fs = std::filesystem;

// These three bytes are enough to pass as an image; whatever follows them is stored unexamined.
const std::string kJpeg = "\xFF\xD8\xFF";

class MediaCommands : public CommandsFixture {
 protected:
  // The slot travels beside the body, not inside it, so the body stays exactly the bytes to store.
  Answer save_sound(std::string body, const char* slot = "natural-20") {
    return upload("save_sound", std::move(body), {{"slot", slot}});
  }
};

TEST_F(MediaCommands, TrayImageSizeAndSignature) {
  struct Case {
    const char* label;
    std::string body;
    const char* refusal;  // nullptr: stored
  };
  // The signature counts towards the cap: 3 + 4'194'301 = 4'194'304 bytes is stored, one more is
  // refused. The 'x' body is both too large and unsigned, and its expected text shows that size is
  // checked before the signature.
  const std::vector<Case> cases = {
      {"largest image", kJpeg + std::string(4'194'301, 'j'), nullptr},
      {"one byte too many", kJpeg + std::string(4'194'302, 'j'), "The file is too large."},
      {"too large whatever the bytes", std::string(4'194'305, 'x'), "The file is too large."},
      {"empty", "", "The file is empty."},
      {"two bytes of a signature", "\xFF\xD8", "That file is not an image."},
      {"a PNG", "\x89PNG\r\n\x1a\n....", "That file is not an image."},
      {"signature then anything", kJpeg + "not a picture", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a known earlier image, so a refusal can be told from a save that
    // emptied or replaced the file.
    put("tray-image.jpg", kJpeg + "previous");
    auto answer = upload("save_tray_image", c.body);
    if (c.refusal) {
      EXPECT_TRUE(is_error(answer, c.refusal)) << describe(answer);
      EXPECT_EQ(file("tray-image.jpg"), kJpeg + "previous");
    } else {
      EXPECT_TRUE(is_null(answer)) << describe(answer);
      EXPECT_EQ(file("tray-image.jpg"), c.body);
      EXPECT_EQ(call("load_tray_image").body, c.body);
    }
    EXPECT_FALSE(has("tray-image.jpg.tmp"));
  }
}

// The cap is 2'097'152 bytes, half that of the image, and there is no signature check: plain text
// is stored as it is.
TEST_F(MediaCommands, SoundSizes) {
  struct Case {
    std::string body;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {std::string(2'097'152, 's'), nullptr},
      {std::string(2'097'153, 's'), "The file is too large."},
      {"", "The file is empty."},
      {"plain text is a sound too", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.size());
    put("natural-1-sound", "previous");
    auto answer = save_sound(c.body, "natural-1");
    if (c.refusal) {
      EXPECT_TRUE(is_error(answer, c.refusal)) << describe(answer);
      EXPECT_EQ(file("natural-1-sound"), "previous");
    } else {
      EXPECT_TRUE(is_null(answer)) << describe(answer);
      EXPECT_EQ(call("load_sound", {{"slot", "natural-1"}}).body, c.body);
    }
  }
  // All saves above named natural-1, so a file for the other slot would mean the slot was ignored.
  EXPECT_FALSE(has("natural-20-sound"));
}

TEST_F(MediaCommands, AFailedUploadKeepsTheOldFile) {
  put("tray-image.jpg", kJpeg + "old");
  // The inner "x" keeps the folder from being empty, so it cannot be cleared away with a simple
  // remove and the upload has to fail before it reaches the old image.
  fs::create_directories(folder / "tray-image.jpg.tmp" / "x");
  auto answer = upload("save_tray_image", kJpeg + "new");
  EXPECT_EQ(answer.kind, Answer::Kind::Error);
  EXPECT_EQ(answer.body, "Is a directory");
  EXPECT_EQ(file("tray-image.jpg"), kJpeg + "old");

  put("tray-image.jpg.tmp.x", "");  // unrelated names stay
  fs::remove_all(folder / "tray-image.jpg.tmp");
  // Unlike the folder above, a plain leftover file must not block the upload; it is replaced and
  // gone afterwards.
  put("tray-image.jpg.tmp", "stale half");
  EXPECT_TRUE(is_null(upload("save_tray_image", kJpeg + "new")));
  EXPECT_EQ(file("tray-image.jpg"), kJpeg + "new");
  EXPECT_FALSE(has("tray-image.jpg.tmp"));
  EXPECT_TRUE(has("tray-image.jpg.tmp.x"));
}

// Loading checks the stored file again instead of relying on the save: a missing, empty, oversized
// or wrongly signed file gives an empty Bytes answer, not an error.
TEST_F(MediaCommands, LoadsAnswerNoBytesForAnythingButAUsableFile) {
  struct Case {
    const char* label;
    std::optional<std::string> image;
    std::optional<std::string> sound;
  };
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, std::nullopt},
      {"empty files", "", ""},
      {"replaced by a PNG / oversized sound", "\x89PNG\r\n\x1a\n", std::string(2'097'153, 's')},
      {"oversized image", kJpeg + std::string(4'194'302, 'i'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder);
    if (c.image) put("tray-image.jpg", *c.image);
    if (c.sound) put("natural-20-sound", *c.sound);
    auto image = call("load_tray_image");
    EXPECT_EQ(image.kind, Answer::Kind::Bytes);
    EXPECT_EQ(image.body, "");
    auto sound = call("load_sound", {{"slot", "natural-20"}});
    EXPECT_EQ(sound.kind, Answer::Kind::Bytes);
    EXPECT_EQ(sound.body, "");
  }
}

// Removing is repeatable: the wanted end state is "no such file", so an absent file counts as
// success. A folder in the file's place is an error.
TEST_F(MediaCommands, RemovalsOfAbsentFilesSucceedAndRemoveOnlyTheirFile) {
  EXPECT_TRUE(is_null(call("remove_tray_image")));
  EXPECT_TRUE(is_null(call("remove_sound", {{"slot", "natural-1"}})));
  put("natural-1-sound", "one");
  put("natural-20-sound", "twenty");
  EXPECT_TRUE(is_null(call("remove_sound", {{"slot", "natural-1"}})));
  EXPECT_FALSE(has("natural-1-sound"));
  EXPECT_EQ(file("natural-20-sound"), "twenty");
  fs::create_directories(folder / "tray-image.jpg" / "x");
  EXPECT_EQ(call("remove_tray_image").kind, Answer::Kind::Error);
}

// Gives calls with several faults at once and uses the text to tell which check came first. For
// images the order is raw body present, data folder, content; for sounds the slot comes before all
// of these. An empty image body without a folder therefore gets the folder's error, not "The file
// is empty."
TEST_F(MediaCommands, CheckOrderDecidesTheText) {
  // With both variables unset no data folder can be worked out, so a call that gets as far as the
  // folder fails there.
  dicewick::testing::EnvVar no_xdg("XDG_DATA_HOME", std::nullopt);
  dicewick::testing::EnvVar no_home("HOME", std::nullopt);
  // Leaves raw_body unset, which is not the same as the empty raw body that the next helper can
  // send.
  const auto json_body = [](const char* name, std::map<std::string, std::string> headers) {
    dicewick::platform::Call c;
    c.name = name;
    c.args = Json{{"bytes", "x"}};
    c.headers = std::move(headers);
    return c;
  };
  struct Case {
    const char* label;
    dicewick::platform::Call call;
    const char* text;  // nullptr: the folder's error
  };
  auto raw = [](const char* name, std::string body, std::map<std::string, std::string> headers) {
    dicewick::platform::Call c;
    c.name = name;
    c.raw_body = std::move(body);
    c.headers = std::move(headers);
    return c;
  };
  std::vector<Case> cases;
  cases.push_back({"image, JSON body, no folder", json_body("save_tray_image", {}), "Expected the file's bytes."});
  cases.push_back({"image, no folder", raw("save_tray_image", "", {}), nullptr});
  cases.push_back({"sound without slot, empty body", raw("save_sound", "", {}), "No such sound."});
  cases.push_back({"sound without slot, JSON body", json_body("save_sound", {}), "No such sound."});
  cases.push_back({"sound natural-2", raw("save_sound", "x", {{"slot", "natural-2"}}), "No such sound."});
  cases.push_back({"sound slot with a path", raw("save_sound", "x", {{"slot", "../natural-20"}}), "No such sound."});
  cases.push_back(
      {"sound slot with a control byte", raw("save_sound", "x", {{"slot", "natural-20\n"}}), "No such sound."});
  cases.push_back(
      {"sound, JSON body", json_body("save_sound", {{"slot", "natural-20"}}), "Expected the file's bytes."});
  // The folder's error here proves that "Slot" was accepted as "slot": otherwise the text would be
  // "No such sound."
  cases.push_back(
      {"sound, header name in capitals, no folder", raw("save_sound", "", {{"Slot", "natural-1"}}), nullptr});
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Shared with the responder's closure, which keeps the place for the answer alive for as long
    // as the responder exists. The check right after dispatch also demands that the answer has
    // arrived by the time dispatch returns.
    auto answer = std::make_shared<std::optional<Answer>>();
    c.call.responder = std::make_shared<dicewick::platform::Responder>([answer](Answer a) { *answer = std::move(a); });
    ASSERT_TRUE(dicewick::runtime::dispatch_command(app, table, std::move(c.call)));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->kind, Answer::Kind::Error);
    if (c.text) {
      EXPECT_EQ((*answer)->body, c.text);
    } else {
      EXPECT_NE((*answer)->body.find("XDG_DATA_HOME"), std::string::npos) << (*answer)->body;
    }
  }
  // The variables are still unset here, so loading and removing must refuse the slot before they
  // look for the folder. Slot values are case-sensitive, unlike the header name.
  EXPECT_TRUE(is_error(call("load_sound", {{"slot", "natural-3"}}), "No such sound."));
  EXPECT_TRUE(is_error(call("remove_sound", {{"slot", "Natural-1"}}), "No such sound."));
}

}  // namespace
