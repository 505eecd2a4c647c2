#pragma once
// What the stored-file commands share: the folder-then-lock frame and the
// answer to an argument that could not be extracted.
#include <filesystem>
#include <mutex>
#include <utility>

#include "dispatch/command.hpp"
#include "dispatch/command_table.hpp"
#include "persist/data_dir.hpp"

namespace dicewick::persist::detail {

using dispatch::answer_of;
using dispatch::respond;

// Answers `command(arg)`, or the extraction error when there is no argument.
template <class T, class Command>
void with_arg(dispatch::Call& call, Result<T> arg, Command&& command) {
  if (!arg) return respond(call, dispatch::Answer::error(arg.error().message));
  respond(call, command(std::move(arg).value()));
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
