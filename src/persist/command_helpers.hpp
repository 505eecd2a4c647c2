#pragma once
// What the stored-file commands share: the folder-then-lock frame and the
// way a result becomes an answer.
#include <filesystem>
#include <mutex>

#include "dispatch/command.hpp"
#include "persist/data_dir.hpp"

namespace dicewick::persist::detail {

inline void answer(dispatch::Call& call, dispatch::Answer answer) { call.responder->resolve(std::move(answer)); }

inline dispatch::Answer null_or_error(const Status& status) {
  return status ? dispatch::Answer::null() : dispatch::Answer::error(status.error().message);
}

// Resolves the folder, then runs `body(folder)` holding PersistLock; the
// folder's error text is the answer when it cannot be determined.
template <class Body>
dispatch::Answer with_folder_locked(App& app, Body&& body) {
  auto folder = data_dir(app);
  if (!folder) return dispatch::Answer::error(folder.error().message);
  std::lock_guard lock(persist_lock(app));
  return body(folder.value());
}

}  // namespace dicewick::persist::detail

namespace dicewick::dispatch {
class CommandTable;
}

namespace dicewick::persist::detail {
void register_settings_commands(dispatch::CommandTable& table);
void register_media_commands(dispatch::CommandTable& table);
void register_state_commands(dispatch::CommandTable& table);
}  // namespace dicewick::persist::detail
