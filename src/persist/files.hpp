#pragma once
// The stored-file operations: reading whole files, the two atomic writes,
// removal of a file that may be absent, setting an unreadable file aside and
// the checks of the media files. Callers hold PersistLock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_io.hpp"
#include "base/result.hpp"

namespace dicewick::persist {

// The system's text of an errno value ("No space left on device").
using dicewick::system_error_text;

struct ReadOutcome {
  enum class Kind { Read, Missing, Failed } kind = Kind::Failed;
  std::string bytes;  // Read: the content
  std::string error;  // Failed: the system's text
};

// Reads all of folder/name. Anything that is not a regular file (a folder, a
// pipe, a device) fails rather than blocking or reading forever; a link
// counts as what it points to. A file of more than `limit` bytes fails with
// the system's "File too large", without being read. Under a folder that is
// not a folder no file can be: that reads as missing.
ReadOutcome read_whole_file(const std::filesystem::path& folder, std::string_view name,
                            std::uint64_t limit = UINT64_MAX);

// The two ways a stored file is replaced: it is written to name + ".tmp",
// flushed to the disk and renamed over name, and the folder is flushed so
// the rename itself survives a crash. On any failure the temporary file is
// removed and the target is left as it was.
//  - Json: a leftover temporary file is truncated and reused; the file is
//    closed before the rename.
//  - Media: a stale temporary file is removed first, the temporary file is
//    created new, and it is renamed while still open.
enum class AtomicWrite { Json, Media };
Status replace_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                    AtomicWrite style);

inline Status write_json_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  return replace_file(folder, name, bytes, AtomicWrite::Json);
}
inline Status write_file_atomically(const std::filesystem::path& folder, std::string_view name,
                                    std::string_view bytes) {
  return replace_file(folder, name, bytes, AtomicWrite::Media);
}

// The temporary file beside `name` that a write goes through: name + ".tmp".
std::string temporary_name(std::string_view name);

// Removes the temporary files that writes of `names` left behind when the
// process was killed during them. Only those exact names are touched, and
// never what a link there points to (the link itself goes); a folder of
// such a name stays. Answers the names removed.
std::vector<std::string> remove_stale_temporaries(const std::filesystem::path& folder,
                                                  const std::vector<std::string_view>& names);

// Deletes folder/name; a file that is not there is success.
Status remove_file_if_present(const std::filesystem::path& folder, std::string_view name);

// Renames folder/name to name + ".corrupt", replacing an older one. Fails
// only when the file is still there under its own name afterwards, with a
// text that names the file.
Status set_aside(const std::filesystem::path& folder, std::string_view name);

// The file exists, is a regular file (following links) and holds 1 to
// `limit` bytes. Any failure to look answers false.
bool file_ok(const std::filesystem::path& folder, std::string_view name, std::uint64_t limit);

// file_ok with the sound limit, and the file opens for reading.
bool sound_file_ok(const std::filesystem::path& folder, std::string_view name);

// The file's bytes when file_ok holds for `limit` and the read succeeds; a
// file that grew past the limit meanwhile gives nothing too.
std::optional<std::string> read_file_capped(const std::filesystem::path& folder, std::string_view name,
                                            std::uint64_t limit);

// Exactly the first `count` bytes of the file, or nothing when it is shorter
// or cannot be read.
std::optional<std::string> read_file_prefix(const std::filesystem::path& folder, std::string_view name,
                                            std::size_t count);

}  // namespace dicewick::persist
