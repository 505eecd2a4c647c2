#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace dicewick::persist {

// Serialises every read-modify-write of the stored files; the outermost lock.
struct PersistLock {
  std::mutex mutex;
};

// Names of stored files that were unreadable at start-up and set aside,
// reported once to the page.
struct StartupRecovered {
  std::mutex mutex;
  std::vector<std::string> files;
};

}  // namespace dicewick::persist
