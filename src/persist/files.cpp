#include "persist/files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/posix_io.hpp"
#include "persist/media_limits.hpp"

namespace dicewick::persist {

namespace fs = std::filesystem;

namespace {

Error errno_error(int error_number) { return make_error(system_error_text(error_number)); }

// Closes on scope exit unless released.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Resetting to -1 lets an explicit close be followed by the destructor without closing a number
  // that has since been given to another file.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Creates the folder and its missing parents, owner-only as XDG asks for
// data folders. A name that exists but is not a folder is an error that
// names the folder: the system's text alone does not say which one.
Status create_folders(const fs::path& folder) {
  const auto not_a_folder = [&] {
    return make_error("cannot create the data folder " + folder.string() + ": " + system_error_text(ENOTDIR));
  };
  fs::path built;
  for (const auto& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) == 0) continue;
    const int error = errno;
    if (error == ENOTDIR) return not_a_folder();
    if (error != EEXIST) return errno_error(error);
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno_error(errno);
  if (!S_ISDIR(info.st_mode)) return not_a_folder();
  return {};
}

Status flush_to_disk(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno_error(errno);
  }
  return {};
}

// Makes a finished rename durable. The new content is already in place for
// every reader, so a folder that cannot be flushed (some file systems refuse
// fsync on folders) does not turn the write into a failure.
void flush_folder(const fs::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) (void)flush_to_disk(dir.get());
}

Result<struct stat> stat_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno_error(errno);
  return info;
}

}  // namespace

ReadOutcome read_whole_file(const fs::path& folder, std::string_view name, std::uint64_t limit) {
  const fs::path path = folder / std::string(name);
  // Non-blocking, so a pipe put in the file's place cannot hang the caller.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    const int error = errno;
    // ENOTDIR: the folder is not a folder, so no such file can be there.
    if (error == ENOENT || error == ENOTDIR) return {ReadOutcome::Kind::Missing, {}, {}};
    return {ReadOutcome::Kind::Failed, {}, system_error_text(error)};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return {ReadOutcome::Kind::Failed, {}, system_error_text(errno)};
  if (S_ISDIR(info.st_mode)) return {ReadOutcome::Kind::Failed, {}, system_error_text(EISDIR)};
  if (!S_ISREG(info.st_mode)) return {ReadOutcome::Kind::Failed, {}, "not a regular file"};
  const auto too_large = [] { return ReadOutcome{ReadOutcome::Kind::Failed, {}, system_error_text(EFBIG)}; };
  if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {ReadOutcome::Kind::Failed, {}, system_error_text(errno)};
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) return too_large();  // grew while being read
  }
  return {ReadOutcome::Kind::Read, std::move(bytes), {}};
}

// The content is flushed before the rename, because otherwise a crash could leave the target's
// name on incomplete data. The folder comes last, since only then is there a rename to make
// durable.
Status replace_file(const fs::path& folder, std::string_view name, std::string_view bytes, AtomicWrite style) {
  if (auto made = create_folders(folder); !made) return made;
  const fs::path target = folder / std::string(name);
  const fs::path temporary = folder / temporary_name(name);
  const bool media = style == AtomicWrite::Media;

  // O_EXCL below refuses a name that exists, so a leftover from a killed write would otherwise
  // make the open fail.
  if (media) {
    if (auto removed = remove_file_if_present(folder, temporary_name(name)); !removed) return removed;
  }
  // O_NOFOLLOW: a link planted at the temporary name must not make us
  // truncate or write the file it points to.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_CREAT | (media ? O_EXCL : O_TRUNC);
  // The owner-only mode applies when the file is created; a reused temporary file keeps the mode
  // it has.
  Fd fd(::open(temporary.c_str(), flags, 0600));
  // The error is built before this runs, so close and unlink cannot disturb the errno it came
  // from.
  auto fail = [&](Error error) -> Status {
    fd.close();
    ::unlink(temporary.c_str());
    return error;
  };
  // A failed open is cleaned up too: a link that O_NOFOLLOW refused is itself unlinked, which
  // clears the way for the next write.
  if (!fd.valid()) return fail(errno_error(errno));
  if (auto written = write_all(fd.get(), bytes); !written) return fail(written.error());
  if (auto flushed = flush_to_disk(fd.get()); !flushed) return fail(flushed.error());
  if (!media) fd.close();
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno_error(errno));
  // Does nothing for Json, whose descriptor was closed before the rename.
  fd.close();
  flush_folder(folder);
  return {};
}

std::string temporary_name(std::string_view name) { return std::string(name) + ".tmp"; }

std::vector<std::string> remove_stale_temporaries(const fs::path& folder, const std::vector<std::string_view>& names) {
  std::vector<std::string> removed;
  for (std::string_view name : names) {
    const std::string temporary = temporary_name(name);
    const fs::path path = folder / temporary;
    // lstat and unlink look at the name itself, never at a link's target.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(temporary);
  }
  return removed;
}

Status remove_file_if_present(const fs::path& folder, std::string_view name) {
  const fs::path path = folder / std::string(name);
  // ENOENT also covers a missing folder, so removal succeeds before anything was ever stored.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return errno_error(errno);
}

Status set_aside(const fs::path& folder, std::string_view name) {
  const fs::path path = folder / std::string(name);
  const fs::path corrupt = folder / (std::string(name) + ".corrupt");
  if (::rename(path.c_str(), corrupt.c_str()) == 0) {
    flush_folder(folder);
    return {};
  }
  // Saved because lstat below may change errno, and the message must give the reason the rename
  // failed.
  const int error = errno;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return {};  // nothing left to protect
  return make_error(std::string(name) + " is unreadable and could not be set aside: " + system_error_text(error));
}

bool file_ok(const fs::path& folder, std::string_view name, std::uint64_t limit) {
  auto info = stat_of(folder / std::string(name));
  if (!info) return false;
  const auto& st = info.value();
  // The lower bound is tested on the signed size before the cast. The limit is inclusive: for
  // sounds, 2097152 bytes pass and 2097153 do not.
  return S_ISREG(st.st_mode) && st.st_size >= 1 && static_cast<std::uint64_t>(st.st_size) <= limit;
}

bool sound_file_ok(const fs::path& folder, std::string_view name) {
  // stat needs no read permission on the file itself, so opening it is what shows that it can be
  // read.
  if (!file_ok(folder, name, kSoundLimit)) return false;
  Fd fd(::open((folder / std::string(name)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  return fd.valid();
}

std::optional<std::string> read_file_capped(const fs::path& folder, std::string_view name, std::uint64_t limit) {
  if (!file_ok(folder, name, limit)) return std::nullopt;
  auto read = read_whole_file(folder, name, limit);
  if (read.kind != ReadOutcome::Kind::Read || read.bytes.empty()) return std::nullopt;
  return std::move(read.bytes);
}

std::optional<std::string> read_file_prefix(const fs::path& folder, std::string_view name, std::size_t count) {
  Fd fd(::open((folder / std::string(name)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  std::string bytes(count, '\0');
  std::size_t have = 0;
  // A read may give fewer bytes than asked for: with count 3, a read of 2 is followed by one
  // asking for 1.
  while (have < count) {
    const ssize_t got = ::read(fd.get(), bytes.data() + have, count - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return std::nullopt;
    have += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace dicewick::persist
