/*
 * Exercises loading, updating and saving the settings file on a real file system, together with
 * the atomic file writes and the choice of data folder beneath them. A load ends as loaded,
 * migrated, recovered or missing, and the tests check both the returned record and what is left in
 * the folder. An unreadable file is moved to settings.json.corrupt, and when that fails later
 * updates have to refuse instead of overwriting it. The failure tests put real obstacles in place,
 * such as folders, a pipe, a link or a file size limit, and expect the old content to survive.
 */
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "persist/data_dir.hpp"
#include "persist/files.hpp"
#include "persist/settings_file.hpp"
#include "support/commands_fixture.hpp"

namespace {

using namespace dicewick::persist;
using dicewick::testing::CommandsFixture;
namespace fs = std::filesystem;

// What a migration writes when the old file contributes nothing, for example for "{}".
const std::string kDefaultBytes = settings_file_bytes(Settings{});

// A valid current-version file of exactly `size` bytes: a long display name.
std::string settings_of_size(std::size_t size) {
  // The filler makes up the difference, so size must be at least the length of head and tail
  // together; below that the unsigned subtraction would wrap around.
  const std::string head = R"({"schemaVersion":2,"shortcut":"a","seeded":true,"discordName":")";
  const std::string tail = R"("})";
  return head + std::string(size - head.size() - tail.size(), 'n') + tail;
}

class SettingsFile : public CommandsFixture {};

// Gives each content to load_settings in a fresh folder and checks the status, the record and the
// files left behind.
TEST_F(SettingsFile, StatusMatrix) {
  struct Case {
    const char* label;
    std::string content;
    LoadStatus status;
    std::optional<std::string> written;  // settings.json afterwards; nullopt: as before (or absent)
  };
  // Expected results of the two migrations. Both sources contain a threeD value, yet three_d stays
  // unset here: a migration drops it from version 0 and version 1 alike, while the shortcut,
  // seeded and the dice color carry over.
  Settings v0;
  v0.shortcut = "Ctrl+Q";
  v0.seeded = true;
  Settings v1;
  v1.shortcut = "Ctrl+W";
  v1.seeded = true;
  v1.dice_color = "onyx";
  // A missing version counts as 0, but a version that is null, a string, negative or 2.0 makes the
  // file unreadable. Version 0 may lack members, which then get their defaults; version 1 without
  // its shortcut is not repaired but set aside.
  const std::vector<Case> cases = {
      {"current version", R"({"schemaVersion":2,"shortcut":"Ctrl+E","seeded":true,"later":1})", LoadStatus::Loaded,
       std::nullopt},
      {"empty object", "{}", LoadStatus::Migrated, kDefaultBytes},
      {"version 0 keeps its members but threeD", R"({"shortcut":"Ctrl+Q","seeded":true,"threeD":true,"old":[1]})",
       LoadStatus::Migrated, settings_file_bytes(v0)},
      {"explicit version 0", R"({"schemaVersion":0})", LoadStatus::Migrated, kDefaultBytes},
      {"version 1", R"({"schemaVersion":1,"shortcut":"Ctrl+W","seeded":true,"threeD":false,"diceColor":"onyx"})",
       LoadStatus::Migrated, settings_file_bytes(v1)},
      {"version 1 without shortcut", R"({"schemaVersion":1,"seeded":true})", LoadStatus::Recovered, std::nullopt},
      {"version 3", R"({"schemaVersion":3,"shortcut":"a","seeded":true})", LoadStatus::Recovered, std::nullopt},
      {"version as a string", R"({"schemaVersion":"2","shortcut":"a","seeded":true})", LoadStatus::Recovered,
       std::nullopt},
      {"version null", R"({"schemaVersion":null})", LoadStatus::Recovered, std::nullopt},
      {"version 2.0", R"({"schemaVersion":2.0,"shortcut":"a","seeded":true})", LoadStatus::Recovered, std::nullopt},
      {"version -1", R"({"schemaVersion":-1})", LoadStatus::Recovered, std::nullopt},
      {"version 2 with a bad member", R"({"schemaVersion":2,"shortcut":"a","seeded":"yes"})", LoadStatus::Recovered,
       std::nullopt},
      {"an array", "[]", LoadStatus::Recovered, std::nullopt},
      {"a number", "2", LoadStatus::Recovered, std::nullopt},
      {"a string", R"("settings")", LoadStatus::Recovered, std::nullopt},
      {"zero bytes", "", LoadStatus::Recovered, std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"schemaVersion\":2,\"shortcut\":\"a\",\"seeded\":true}", LoadStatus::Recovered,
       std::nullopt},
      {"not JSON", "shortcut=Ctrl+K", LoadStatus::Recovered, std::nullopt},
      // Members the record does not know are dropped, however deep they nest.
      {"deeply nested unknown member", "{\"old\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
       LoadStatus::Migrated, kDefaultBytes},
      {"deeply nested member before the known ones",
       "{\"old\":" + std::string(200000, '[') + std::string(200000, ']') +
           ",\"schemaVersion\":1,\"shortcut\":\"Alt+Shift+D\",\"seeded\":false}",
       LoadStatus::Migrated, kDefaultBytes},
      // Read whole on every settings change: a file above the cap is not read.
      {"valid, at the size cap", settings_of_size(kSettingsFileLimit), LoadStatus::Loaded, std::nullopt},
      {"valid, one byte over the size cap", settings_of_size(kSettingsFileLimit + 1), LoadStatus::Recovered,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Also removes a settings.json.corrupt from the case before, which would otherwise fail the
    // checks below.
    fs::remove_all(folder);
    put("settings.json", c.content);
    SettingsLoad load = load_settings(folder);
    EXPECT_EQ(load.status, c.status);
    EXPECT_FALSE(load.kept_unreadable);
    // After a recovery the caller gets defaults, the original bytes sit under the .corrupt name,
    // and no new settings.json has been written yet.
    if (c.status == LoadStatus::Recovered) {
      EXPECT_EQ(load.settings, Settings{});
      EXPECT_FALSE(has("settings.json"));
      EXPECT_EQ(file("settings.json.corrupt"), c.content);
    } else {
      EXPECT_FALSE(has("settings.json.corrupt"));
      // For a file of the current version this means untouched: the unknown "later" key is still
      // there, because loading does not rewrite the file.
      EXPECT_EQ(file("settings.json"), c.written.value_or(c.content));
    }
    EXPECT_FALSE(has("settings.json.tmp"));
  }
}

// A first start leaves no trace: not even the parent of the data folder is created by a load.
TEST_F(SettingsFile, MissingFileCreatesNothing) {
  SettingsLoad load = load_settings(folder);
  EXPECT_EQ(load.status, LoadStatus::Missing);
  EXPECT_EQ(load.settings, Settings{});
  EXPECT_FALSE(fs::exists(folder.parent_path()));
}

// There is a single .corrupt name, so the latest unreadable file is the one kept.
TEST_F(SettingsFile, UnreadableNamesAreSetAsideAndANewerOneReplacesTheOlder) {
  put("settings.json", "first broken");
  EXPECT_EQ(load_settings(folder).status, LoadStatus::Recovered);
  put("settings.json", "[\"second broken\"]");
  EXPECT_EQ(load_settings(folder).status, LoadStatus::Recovered);
  EXPECT_EQ(file("settings.json.corrupt"), "[\"second broken\"]");

  // A folder in the file's place cannot be read: it is set aside as well.
  fs::remove(folder / "settings.json.corrupt");
  fs::create_directories(folder / "settings.json" / "inner");
  EXPECT_EQ(load_settings(folder).status, LoadStatus::Recovered);
  // The inner folder is still there, so the folder was moved as a whole and not emptied or
  // recreated.
  EXPECT_TRUE(fs::is_directory(folder / "settings.json.corrupt" / "inner"));
  EXPECT_FALSE(has("settings.json"));
}

// Opening a pipe for reading normally waits for a writer. Here there is none, so a reader that did
// not guard against it would hang the test instead of failing it.
TEST_F(SettingsFile, APipeInTheFilesPlaceIsUnreadableInsteadOfBlocking) {
  fs::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "settings.json").c_str(), 0600), 0);
  EXPECT_FALSE(read_current_settings(folder));
  EXPECT_EQ(load_settings(folder).status, LoadStatus::Recovered);
  // The pipe itself was moved; nothing tried to copy its content.
  EXPECT_EQ(fs::status(folder / "settings.json.corrupt").type(), fs::file_type::fifo);
}

// The folder at the .corrupt name is not empty, so a rename cannot replace it and the broken file
// has to stay where it is. kept_unreadable reports this, and the update fails with a message
// naming the file instead of saving defaults plus one change over it.
TEST_F(SettingsFile, AFailedSetAsideNeverLetsASaveOverwriteTheUnreadableFile) {
  put("settings.json", "{\"schemaVersion\": 2, \"shortcut\": \"Ctrl+K\", \"seeded\": tru");
  fs::create_directories(folder / "settings.json.corrupt" / "in-the-way");
  const auto before = snapshot();
  SettingsLoad load = load_settings(folder);
  EXPECT_EQ(load.status, LoadStatus::Recovered);
  EXPECT_TRUE(load.kept_unreadable);
  auto changed = update_settings(folder, [](Settings& s) { s.three_d = true; });
  EXPECT_FALSE(changed);
  EXPECT_NE(changed.error().message.find("settings.json"), std::string::npos) << changed.error().message;
  EXPECT_EQ(snapshot(), before);
}

// This reader gives a record just for a file that is already in the current version, readable and
// within the cap. For anything else it gives nothing, and it neither migrates nor sets aside,
// which the comparison of the whole folder proves.
TEST_F(SettingsFile, ReadCurrentSettingsNeverWrites) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"schemaVersion":2,"shortcut":"Ctrl+E","seeded":true,"discordName":"Ana"})", true},
      {R"({"schemaVersion":1,"shortcut":"Ctrl+E","seeded":true})", false},
      {R"({"shortcut":"Ctrl+E"})", false},
      {"{}", false},
      {"broken", false},
      {"", false},
      {settings_of_size(kSettingsFileLimit), true},
      {settings_of_size(kSettingsFileLimit + 1), false},
  };
  for (const auto& [content, gives] : cases) {
    SCOPED_TRACE(content.substr(0, 100));
    fs::remove_all(folder);
    put("settings.json", content);
    // Broken on purpose: a reader that touched the other stored file as well would show up in the
    // snapshot.
    put("favorites.json", "not even JSON");
    const auto before = snapshot();
    auto current = read_current_settings(folder);
    EXPECT_EQ(current.has_value(), gives);
    EXPECT_EQ(snapshot(), before);
  }
  // Without a folder the reader gives nothing and does not create one.
  fs::remove_all(folder);
  EXPECT_FALSE(read_current_settings(folder));
  EXPECT_FALSE(fs::exists(folder));

  // A version-1 file gives the record once a full load has migrated it.
  put("settings.json", R"({"schemaVersion":1,"shortcut":"Ctrl+E","seeded":true})");
  EXPECT_EQ(load_settings(folder).status, LoadStatus::Migrated);
  ASSERT_TRUE(read_current_settings(folder));
  EXPECT_EQ(read_current_settings(folder)->shortcut, "Ctrl+E");
}

TEST_F(SettingsFile, SaveCreatesTheFolderWithParentsAndReusesALeftoverTemporaryFile) {
  Settings s;
  s.seeded = true;
  ASSERT_TRUE(save_settings(folder, s));
  EXPECT_EQ(file("settings.json"), settings_file_bytes(s));
  // Longer than the new settings, so a save that reused the file without cutting it short would
  // leave x's after the closing brace.
  put("settings.json.tmp", std::string(10000, 'x'));
  s.shortcut = "Ctrl+1";
  ASSERT_TRUE(save_settings(folder, s));
  EXPECT_EQ(file("settings.json"), settings_file_bytes(s));
  EXPECT_FALSE(has("settings.json.tmp"));
}

// What the next load would set aside is never written: the change fails and
// the file stays as it was.
TEST_F(SettingsFile, ASaveAboveTheSizeCapFailsAndKeepsTheFile) {
  Settings s;
  s.seeded = true;
  ASSERT_TRUE(save_settings(folder, s));
  const auto before = snapshot();
  // The shortcut alone already has the length of the cap, so with the keys and braces around it
  // the file is certain to exceed it.
  auto changed =
      update_settings(folder, [](Settings& settings) { settings.shortcut = std::string(kSettingsFileLimit, 'k'); });
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().message, "File too large");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SettingsFile, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
  const fs::path victim = folder.parent_path() / "victim";
  dicewick::testing::write_file(victim, "keep me");
  ASSERT_TRUE(save_settings(folder, Settings{}));
  // Opening this name in the usual way would follow the link and write the settings into the
  // victim.
  fs::create_symlink(victim, folder / "settings.json.tmp");
  (void)save_settings(folder, Settings{});
  // The result of the save is ignored above, and both saves have the same content, so these checks
  // hold whether the second one replaced the link or gave up.
  EXPECT_EQ(dicewick::testing::read_file(victim), "keep me");
  EXPECT_FALSE(has("settings.json.tmp"));
  EXPECT_EQ(file("settings.json"), kDefaultBytes);
}

// Makes every write past `bytes` of a file fail with EFBIG for the scope:
// a real write failure, also for root.
class FileSizeLimit {
 public:
  // A copy would restore the limit and the handler a second time, possibly while the original is
  // still meant to be in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  // The signal is ignored before the limit is lowered, because SIGXFSZ ends the process by default
  // and the write would then never return its error. Just the soft limit changes; the hard limit
  // stays, so the old value can be restored without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the steps in reverse: the signal stays ignored until the limit is lifted.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

// Runs both write styles against two kinds of failure, one in the middle of the write and one at
// the temporary name, and expects the same from both: an error, the old content, and nothing new
// left behind.
TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* label;
    AtomicWrite style;
    std::function<void()> break_it;
    rlim_t size_limit;  // 0: none
  };
  const std::string name = "target";
  const std::string old_content = "old content";
  // Far more than the limit of 100 bytes, so a write starts normally and fails part-way.
  const std::string new_content(4096, 'n');
  const std::vector<Case> cases = {
      {"json: write fails part-way", AtomicWrite::Json, [] {}, 100},
      {"media: write fails part-way", AtomicWrite::Media, [] {}, 100},
      {"json: a folder where the temporary file goes", AtomicWrite::Json,
       [&] { fs::create_directories(folder / (name + ".tmp") / "x"); }, 0},
      {"media: a stale temporary name that cannot be removed", AtomicWrite::Media,
       [&] { fs::create_directories(folder / (name + ".tmp") / "x"); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder);
    put(name, old_content);
    c.break_it();
    // Noted before the write, because the expectation depends on it: a folder used as the obstacle
    // must still be there, while a temporary file made by the write must be gone.
    const bool tmp_was_folder = fs::is_directory(folder / (name + ".tmp"));
    dicewick::Status written;
    {
      // The limit applies to the whole process, including the test's own output, so it lives in
      // this block alone and ends before the first check. The optional stays empty for a
      // size_limit of 0.
      std::optional<FileSizeLimit> limit;
      if (c.size_limit) limit.emplace(c.size_limit);
      written = replace_file(folder, name, new_content, c.style);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(file(name), old_content);
    EXPECT_EQ(fs::is_directory(folder / (name + ".tmp")), tmp_was_folder);
    if (!tmp_was_folder) {
      EXPECT_FALSE(has(name + ".tmp"));
    }
  }
  // Each of them works again once the obstacle is gone.
  fs::remove_all(folder / (name + ".tmp"));
  EXPECT_TRUE(write_file_atomically(folder, name, new_content));
  EXPECT_EQ(file(name), new_content);
}

// Here the temporary file can be written and it is the last step, the rename, that fails. The
// folder must survive with its content, and the finished temporary file must still be removed.
TEST_F(SettingsFile, ARenameOntoAFolderFailsAndCleansUp) {
  fs::create_directories(folder / "settings.json" / "x");
  for (AtomicWrite style : {AtomicWrite::Json, AtomicWrite::Media}) {
    EXPECT_FALSE(replace_file(folder, "settings.json", "{}", style));
    EXPECT_TRUE(fs::is_directory(folder / "settings.json" / "x"));
    EXPECT_FALSE(has("settings.json.tmp"));
  }
}

// A leftover from an interrupted upload must not block the next one or mix its bytes into the
// result.
TEST_F(SettingsFile, MediaWriteRemovesAStaleTemporaryFile) {
  put("tray-image.jpg.tmp", "half an image");
  ASSERT_TRUE(write_file_atomically(folder, "tray-image.jpg", "\xFF\xD8\xFFnew"));
  EXPECT_EQ(file("tray-image.jpg"), "\xFF\xD8\xFFnew");
  EXPECT_FALSE(has("tray-image.jpg.tmp"));
}

// The first call runs before anything is stored and succeeds, since an absent file is already the
// wanted result.
TEST_F(SettingsFile, RemoveFileIfPresent) {
  EXPECT_TRUE(remove_file_if_present(folder, "natural-1-sound"));
  put("natural-1-sound", "x");
  EXPECT_TRUE(remove_file_if_present(folder, "natural-1-sound"));
  EXPECT_FALSE(has("natural-1-sound"));
  // The folder is empty, so a general remove would delete it; the failure shows that just files
  // are removed.
  fs::create_directories(folder / "natural-1-sound");
  EXPECT_FALSE(remove_file_if_present(folder, "natural-1-sound"));
}

// Both values are passed in, so the process environment plays no part. An XDG value that is unset,
// empty or relative is skipped in favour of HOME, and if HOME is no absolute path either, the
// result is an error and not a folder relative to the working directory.
TEST(DataDir, XdgDataHomeThenHomeAndOnlyAbsolutePaths) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::optional<std::string> folder;
  };
  // An XDG value is used directly, while HOME gets .local/share added: "relative/data" with "/h"
  // therefore ends below /h/.local/share.
  const std::vector<Case> cases = {
      {"/x", "/h", "/x/app.dicewick.desktop"},
      {std::nullopt, "/h", "/h/.local/share/app.dicewick.desktop"},
      {"", "/h", "/h/.local/share/app.dicewick.desktop"},
      {"relative/data", "/h", "/h/.local/share/app.dicewick.desktop"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt},
      {"rel", "also-rel", std::nullopt},
  };
  for (const auto& c : cases) {
    auto folder = resolve_data_dir(c.xdg, c.home);
    EXPECT_EQ(folder.ok() ? std::optional<std::string>(folder.value().string()) : std::nullopt, c.folder)
        << c.xdg.value_or("<unset>") << " " << c.home.value_or("<unset>");
  }
}

}  // namespace
