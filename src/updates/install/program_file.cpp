/*
 * Swaps a program file for a new one written beside it, and starts a program in place of this
 * process. A ReplacementFile is created under a random hidden name, locked, filled, read back and
 * then renamed over the target; dropping it before the commit deletes it. The sweep for leftovers
 * recognises files by the same name pattern and uses the same flock to tell an abandoned file from
 * one still being written, so the naming and locking of both sides must change together.
 */
#include "updates/install/program_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "base/posix_io.hpp"

namespace dicewick::updates {

namespace {

// Reads errno, so it has to come before any other call that could change it.
Error os_error(const std::string& what) { return make_error(what + ": " + system_error_text(errno)); }

// "/usr/bin/tool" gives "/usr/bin", "/tool" gives "/", and a bare "tool" gives ".".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 12;

std::string replacement_prefix(const std::string& target) { return "." + base_of(target) + ".update-"; }

std::string random_suffix() {
  std::random_device device;
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix.push_back(kLetters[device() % kLetters.size()]);
  return suffix;
}

// For the target "tool" the prefix is ".tool.update-": ".tool.update-abc123def456" matches, while
// a shorter suffix or a capital letter does not.
bool is_replacement_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kSuffixLength) return false;
  return name.substr(prefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// TakenBySweep makes the caller try again under a new name; Failed ends the attempt with an error.
enum class Locked { Yes, TakenBySweep, Failed };

// Locks a just-created replacement file. The sweep of another start may
// have taken it between the open and the lock: it then holds the lock, or
// has removed the name already, and the file is its to remove.
Locked lock_new_file(int fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Locked::TakenBySweep : Locked::Failed;
  struct stat opened = {}, named = {};
  // The lock can also succeed on a file whose name a finished sweep has removed, so the name must
  // still lead to the same device and inode.
  if (fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && same_file(opened, named)) return Locked::Yes;
  return Locked::TakenBySweep;
}

}  // namespace

// readlink cuts a long path without an error and adds no terminator, so a result that fills the
// whole buffer counts as a failure. Once the running file is replaced, Linux appends " (deleted)"
// to this path, so it has to be read before an install.
Result<std::string> running_program_path() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return os_error("cannot find the program file");
  path.resize(static_cast<std::size_t>(length));
  return path;
}

Result<ReplacementFile> ReplacementFile::create_beside(const std::string& target) {
  const std::string folder = folder_of(target);
  // A folder the user cannot write (a system-wide install) ends here, before
  // anything is downloaded or changed.
  if (access(folder.c_str(), W_OK) != 0) return os_error("cannot write to " + folder);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path = folder + "/" + replacement_prefix(target) + random_suffix();
    // O_EXCL refuses a name that exists already, and the loop then draws another. O_CLOEXEC keeps
    // the descriptor, and the lock with it, out of a program started by exec.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return os_error("cannot create a file in " + folder);
    if (fd < 0) continue;
    const Locked locked = lock_new_file(fd, path);
    if (locked == Locked::Yes) return ReplacementFile(target, std::move(path), fd);
    // Saved because close and unlink may overwrite the errno that os_error reports.
    const int error = errno;
    close(fd);
    if (locked == Locked::TakenBySweep) continue;
    unlink(path.c_str());
    errno = error;
    return os_error("cannot lock a file in " + folder);
  }
  return make_error("cannot create a file in " + folder);
}

// The source is marked committed so that its destructor does not delete the file that now belongs
// to this object.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)), fd_(other.fd_), committed_(other.committed_) {
  other.fd_ = -1;
  other.committed_ = true;
}

// Closing gives up the lock, so a sweep may remove the file first; the unlink then fails without
// consequence.
ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !path_.empty()) unlink(path_.c_str());
}

Status ReplacementFile::append(std::string_view bytes) {
  if (auto written = write_all(fd_, bytes); !written)
    return make_error("cannot write the download: " + written.error().message);
  return {};
}

// Reads at explicit offsets and so leaves the write position alone. Short reads are continued and
// interrupted ones repeated; an end of file before the size seen by fstat is an error.
Result<std::string> ReplacementFile::read_back() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return os_error("cannot read the download");
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return os_error("cannot read the download");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// Mode and contents are settled before the rename, so the target's name never leads to a
// half-prepared file. The rename is a single step because both names are in one folder.
Status ReplacementFile::commit() {
  if (fchmod(fd_, 0755) != 0) return os_error("cannot make the update executable");
  if (fsync(fd_) != 0) return os_error("cannot flush the update");
  if (rename(path_.c_str(), target_.c_str()) != 0) return os_error("cannot replace " + target_);
  // Set as soon as the rename succeeds: path_ no longer names this file, and the destructor must
  // not unlink it.
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  const int folder = open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure from here on is not reported, since the new file is already in place.
  if (folder >= 0) {
    (void)fsync(folder);
    close(folder);
  }
  return {};
}

std::vector<std::string> remove_stale_replacements(const std::string& target) {
  std::vector<std::string> removed;
  const std::string prefix = replacement_prefix(target);
  DIR* dir = opendir(folder_of(target).c_str());
  if (!dir) return removed;
  const int dir_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!is_replacement_name(name, prefix)) continue;
    struct stat named {};
    if (fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
    // O_NONBLOCK keeps the open from hanging if the entry has become a FIFO since the check above.
    const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // A download in progress holds the lock. Under the lock, the name must
    // still be the file that was looked at.
    struct stat opened = {}, again = {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
        fstatat(dir_fd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && same_file(opened, again) &&
        unlinkat(dir_fd, name.c_str(), 0) == 0) {
      removed.push_back(name);
    }
    // Releases the lock too, whether or not the file was removed.
    close(fd);
  }
  closedir(dir);
  return removed;
}

// execv wants a null-terminated array of pointers; they point into argv, which stays alive through
// the call. The lines after execv run only when it failed.
Status exec_program(const std::string& program, const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  execv(program.c_str(), pointers.data());
  return os_error("cannot start " + program);
}

}  // namespace dicewick::updates
