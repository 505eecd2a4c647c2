#pragma once
// The running program's own file: where it is, replacing it with a new one
// written beside it, and starting it again in this process.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace dicewick::updates {

// The program file this process runs, as the kernel knows it (/proc/self/exe).
Result<std::string> running_program_path();

// A new file in the folder of `target`, written and then moved over it in
// one step. Removed again unless committed. Created only by its owner
// (mode 0600 until committed), named "." + the target's name + ".update-"
// and 12 letters or digits, and locked (flock) while it is open, so that
// remove_stale_replacements leaves it alone.
class ReplacementFile {
 public:
  static Result<ReplacementFile> create_beside(const std::string& target);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  Status append(std::string_view bytes);
  // Everything written so far, as read back from the file.
  Result<std::string> read_back() const;
  // Makes it executable, flushes it to the disk and renames it over the target.
  Status commit();

  const std::string& path() const { return path_; }

 private:
  ReplacementFile(std::string target, std::string path, int fd)
      : target_(std::move(target)), path_(std::move(path)), fd_(fd) {}
  std::string target_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

// Removes the replacement files beside `target` that no process holds any
// more: what a run killed, crashed or ended during a download left there
// (its destructor never ran). Only names of that exact form are touched,
// never a link's target, a folder, or a file still locked by the process
// writing it. Answers the names removed.
std::vector<std::string> remove_stale_replacements(const std::string& target);

// Replaces this process with `program` and the same arguments (argv[0]
// first). Returns only when that could not be done.
Status exec_program(const std::string& program, const std::vector<std::string>& argv);

}  // namespace dicewick::updates
