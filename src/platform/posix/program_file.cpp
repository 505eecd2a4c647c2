/*
 * Replaces the program's file on disk and starts the new one. A ReplacementFile is created beside
 * its target, filled with append, can be read back through the same descriptor, and takes the
 * target's name in commit. Until commit succeeds the target is untouched, and dropping the object
 * deletes the new file. exec_program then swaps the running process for a given program.
 */
#include "platform/posix/program_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "base/posix_io.hpp"

namespace dicewick::platform::posix {

namespace {

Error os_error(const std::string& what) { return make_error(what + ": " + system_error_text(errno)); }

// "/opt/app" gives "/opt", "/app" gives "/" and a bare "app" gives ".".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix.push_back(kLetters[device() % (sizeof(kLetters) - 1)]);
  return suffix;
}

}  // namespace

Result<std::string> running_program_path() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a completely filled buffer is refused as
  // possibly incomplete.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return os_error("cannot find the program file");
  path.resize(static_cast<std::size_t>(length));
  return path;
}

Result<ReplacementFile> ReplacementFile::create_beside(const std::string& target) {
  const std::string folder = folder_of(target);
  const auto slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // A folder the user cannot write (a system-wide install) ends here, before
  // anything is downloaded or changed.
  if (access(folder.c_str(), W_OK) != 0) return os_error("cannot write to " + folder);
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The same folder means the same file system in the usual case, which rename needs in order to
    // replace the target in one step.
    std::string path = folder + "/." + base + ".update-" + random_suffix();
    // O_EXCL refuses a name that already exists, and only that case tries another suffix. The file
    // stays private and not executable until commit.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return ReplacementFile(target, std::move(path), fd);
    if (errno != EEXIST) return os_error("cannot create a file in " + folder);
  }
  return make_error("cannot create a file in " + folder);
}

// The moved-from object gives up the descriptor and counts as committed, so its destructor neither
// closes nor deletes what the new object owns.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)), fd_(other.fd_), committed_(other.committed_) {
  other.fd_ = -1;
  other.committed_ = true;
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !path_.empty()) unlink(path_.c_str());
}

Status ReplacementFile::append(std::string_view bytes) {
  if (auto written = write_all(fd_, bytes); !written) return make_error("cannot write the download: " + written.error().message);
  return {};
}

Result<std::string> ReplacementFile::read_back() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return os_error("cannot read the download");
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pread leaves the file position alone, so reading back does not disturb a later append.
    const ssize_t got = pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return os_error("cannot read the download");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

Status ReplacementFile::commit() {
  // The mode and the contents are settled before the rename. In the other order, a crash could
  // leave the target's name on an incomplete file.
  if (fchmod(fd_, 0755) != 0) return os_error("cannot make the update executable");
  if (fsync(fd_) != 0) return os_error("cannot flush the update");
  if (rename(path_.c_str(), target_.c_str()) != 0) return os_error("cannot replace " + target_);
  // Set right after the rename: path_ no longer exists, and the destructor must not try to delete
  // it.
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  const int folder = open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or flush the folder is not reported, because the replacement has already taken
  // place.
  if (folder >= 0) {
    (void)fsync(folder);
    close(folder);
  }
  return {};
}

// argv must include the program's own name as its first entry. On success execv does not return,
// so reaching the last line means it failed.
Status exec_program(const std::string& program, const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  execv(program.c_str(), pointers.data());
  return os_error("cannot start " + program);
}

}  // namespace dicewick::platform::posix
