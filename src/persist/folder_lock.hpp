#pragma once
// The frame of every stored-file command: the data folder, then PersistLock.
#include <filesystem>
#include <mutex>

#include "persist/data_dir.hpp"
#include "platform/call.hpp"
#include "runtime/app.hpp"

namespace dicewick::persist {

// Resolves the folder, then runs `body(folder)` holding PersistLock; the
// folder's error text is the answer when it cannot be determined.
template <class Body>
platform::Answer with_folder_locked(App& app, Body&& body) {
  auto folder = data_dir(app);
  if (!folder) return platform::Answer::error(folder.error().message);
  std::lock_guard lock(persist_lock(app));
  return body(folder.value());
}

}  // namespace dicewick::persist
