// Replacement files of the program: what a run that ended during a download
// left beside the program is swept at the next start; a download still being
// written, and every other file, stays.
#include "updates/install/program_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/temp_folder.hpp"
#include "updates/update_tools.hpp"

namespace {

using namespace dicewick::updates;
using dicewick::testing::TempFolder;
namespace fs = std::filesystem;

// A download running in a process of its own until killed (kill -9, so its
// destructor never runs).
class DownloadInAnotherProcess {
 public:
  explicit DownloadInAnotherProcess(const fs::path& program) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      auto file = ReplacementFile::create_beside(program.string());
      if (!file.ok() || !file.value().append("part of a package")) _exit(1);
      const std::string name = fs::path(file.value().path()).filename().string();
      (void)!write(fds[1], name.data(), name.size());
      close(fds[1]);
      pause();
      _exit(0);
    }
    close(fds[1]);
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) name_.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
  }
  ~DownloadInAnotherProcess() { kill(); }

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StaleReplacements, WhatEndedRunsLeftGoesAndLiveDownloadsAndOtherFilesStay) {
  TempFolder folder;
  const fs::path program = folder / "dicewick";
  dicewick::testing::write_file(program, "the running program");
  // Left by a run that quit or crashed during its download.
  const std::string left = ".dicewick.update-0123456789ab";
  dicewick::testing::write_file(folder / left, "part of a package");
  // Names that are not of the form, a folder and a link of the form.
  std::vector<std::string> others = {"notes.txt",
                                     "dicewick.update-0123456789ab",
                                     ".dicewick.update-short",
                                     ".dicewick.update-ABCDEFGHIJKL",
                                     ".dicewick.update-0123456789abc",
                                     ".other.update-0123456789ab"};
  for (const auto& name : others) dicewick::testing::write_file(folder / name, "keep");
  fs::create_directory(folder / ".dicewick.update-folder00000a");
  fs::create_symlink(folder / "notes.txt", folder / ".dicewick.update-link0000000a");
  others.insert(others.end(), {"dicewick", ".dicewick.update-folder00000a", ".dicewick.update-link0000000a"});

  // Downloads still being written: by another instance, and by this process.
  DownloadInAnotherProcess other_instance(program);
  ASSERT_FALSE(other_instance.name().empty());
  auto own = ReplacementFile::create_beside(program.string());
  ASSERT_TRUE(own.ok()) << own.error().message;
  ASSERT_TRUE(own.value().append("the new program"));
  const std::string own_name = fs::path(own.value().path()).filename().string();

  EXPECT_EQ(remove_stale_replacements(program.string()), std::vector<std::string>{left});
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {other_instance.name(), own_name});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder.path()), expected);
  EXPECT_EQ(dicewick::testing::read_file(folder / "notes.txt"), "keep");

  // Killed part-way: its file is stale now.
  other_instance.kill();
  EXPECT_EQ(remove_stale_replacements(program.string()), std::vector<std::string>{other_instance.name()});

  // The own download was not disturbed and still installs.
  ASSERT_TRUE(own.value().commit());
  EXPECT_EQ(dicewick::testing::read_file(program), "the new program");
  expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder.path()), expected);
}

}  // namespace
