#pragma once
// The outcome of loading one stored JSON file.
#include <optional>

#include "base/result.hpp"

namespace dicewick::persist {

enum class LoadStatus {
  Missing,    // no file: defaults, nothing written
  Loaded,     // read at the current schema version
  Migrated,   // read at an older version, migrated and written back
  Recovered,  // unreadable: set aside as <name>.corrupt, defaults used
};

// What reading the bytes of a stored file says, before any file is touched.
enum class Decoded { Loaded, Migrated, Unreadable };

}  // namespace dicewick::persist
