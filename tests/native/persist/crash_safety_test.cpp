// A process killed at any moment of a save leaves each stored JSON file with
// either its old or its new content: never empty, cut short or missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "crash_contents.hpp"
#include "persist/stored_state.hpp"
#include "support/commands_fixture.hpp"

extern char** environ;

namespace {

using dicewick::testing::read_file;
namespace fs = std::filesystem;

pid_t start_probe(const fs::path& folder, const char* mode, int& ready_fd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string path = CRASH_PROBE;
  std::string folder_text = folder.string();
  std::string mode_text = mode;
  char* argv[] = {path.data(), folder_text.data(), mode_text.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ready_fd = fds[0];
  return pid;
}

class CrashSafety : public dicewick::testing::CommandsFixture {};

TEST_F(CrashSafety, KilledSavesLeaveOldOrNewContent) {
  using namespace dicewick::persist;
  const std::string settings[2] = {settings_file_bytes(persist_test::crash_settings(0)),
                                   settings_file_bytes(persist_test::crash_settings(1))};
  const std::string favorites[2] = {favorites_file_bytes(persist_test::crash_favorites(0)),
                                    favorites_file_bytes(persist_test::crash_favorites(1))};
  int fd = -1;
  pid_t init = start_probe(folder, "--init", fd);
  ASSERT_GT(init, 0);
  int status = 0;
  ::waitpid(init, &status, 0);
  ::close(fd);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::mt19937 random(20261219);
  std::uniform_int_distribution<int> delay_us(0, 6000);
  int kills = 0, mid_write = 0, replaced = 0;
  int current = 0;  // the version settings.json holds
  // At least 300 kills and 30 of them inside a save: how many land there
  // depends on how fast the build's saves run (a sanitized build's are slower
  // to start), so the count of kills follows; the deadline only guards.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((kills < 300 || mid_write < 30) && std::chrono::steady_clock::now() < deadline) {
    // The probe starts with the other version, so every kill leaves either
    // the old content or the new one.
    pid_t pid = start_probe(folder, current ? "0" : "1", fd);
    ASSERT_GT(pid, 0);
    char ready = 0;
    ASSERT_EQ(::read(fd, &ready, 1), 1);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ++kills;
    if (has("settings.json.tmp") || has("favorites.json.tmp")) {
      ++mid_write;
      // What the next start does first: the partial temporary files go.
      EXPECT_FALSE(remove_stale_temporaries(app).empty());
      EXPECT_FALSE(has("settings.json.tmp") || has("favorites.json.tmp")) << "kill " << kills;
    }
    const std::string now_settings = read_file(folder / "settings.json");
    const std::string now_favorites = read_file(folder / "favorites.json");
    ASSERT_TRUE(now_settings == settings[0] || now_settings == settings[1])
        << "kill " << kills << ": settings.json holds " << now_settings.size() << " bytes";
    ASSERT_TRUE(now_favorites == favorites[0] || now_favorites == favorites[1])
        << "kill " << kills << ": favorites.json holds " << now_favorites.size() << " bytes";
    const int now = now_settings == settings[1] ? 1 : 0;
    if (now != current) ++replaced;
    current = now;
  }
  std::printf("crash safety: %d kills, %d with a save in progress, %d left the new settings.json\n", kills, mid_write,
              replaced);
  RecordProperty("kills", kills);
  RecordProperty("mid_write", mid_write);
  EXPECT_GE(kills, 100);
  // The kills must really land inside saves, or the test proves nothing.
  EXPECT_GE(mid_write, 30);
  EXPECT_GT(replaced, 0);
}

}  // namespace
