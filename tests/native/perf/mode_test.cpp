/*
 * Checks the DICEWICK_PERF switch and the perf line at process level. The switch is read by a
 * small probe program started with a chosen environment, whose output comes back through a pipe.
 * The line is caught by pointing this process's own stdout at a pipe and restoring it afterwards.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "perf/commands.hpp"

extern char** environ;

namespace {

// Runs the probe in its own process, with DICEWICK_PERF set to `value` or unset.
std::string probe(const std::optional<std::string>& value) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    // An inherited setting must go, or the unset case would not be unset and the others would hold
    // two entries.
    if (std::string(*e).rfind("DICEWICK_PERF=", 0) != 0) env_text.emplace_back(*e);
  }
  if (value) env_text.push_back("DICEWICK_PERF=" + *value);
  std::vector<char*> env;
  // These pointers lead into env_text, which must not change from here until the spawn.
  for (auto& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);

  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char path[] = PERF_FLAG_PROBE;
  char* argv[] = {path, nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, path, &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds a write end, read never reports the end and the loop below would
  // hang.
  close(fds[1]);
  std::string out;
  char buffer[16];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

}  // namespace

TEST(PerfFlag, OnlyExactlyOneSwitchesItOn) {
  EXPECT_EQ(probe(std::string("1")), "1");
  // The value must be exactly "1"; set but empty counts as off.
  for (const char* off : {"true", "01", "1 ", " 1", ""}) EXPECT_EQ(probe(std::string(off)), "0") << '"' << off << '"';
  EXPECT_EQ(probe(std::nullopt), "0");
}

TEST(PerfLine, WholeLineReachesAPipeAndAClosedPipeIsHarmless) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDOUT_FILENO);
  dup2(fds[1], STDOUT_FILENO);
  dicewick::perf::print_perf_line("[1,2]");
  dup2(saved, STDOUT_FILENO);
  close(fds[1]);
  char buffer[64] = {};
  const ssize_t n = read(fds[0], buffer, sizeof buffer);
  close(fds[0]);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "PERF [1,2]\n");

  // Writing into a pipe whose reader is gone must not raise SIGPIPE.
  ASSERT_EQ(pipe(fds), 0);
  // With the reader closed first, the write fails. By default SIGPIPE would end the process, so
  // getting past the call is the check.
  close(fds[0]);
  dup2(fds[1], STDOUT_FILENO);
  dicewick::perf::print_perf_line("refused");
  dup2(saved, STDOUT_FILENO);
  close(fds[1]);
  close(saved);
  SUCCEED();
}
