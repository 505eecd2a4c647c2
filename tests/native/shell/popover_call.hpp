/*
 * The command answers through a callback into a slot shared with this function; a responder that
 * has not run by the time dispatch returns gives "no answer".
 */
#pragma once
// Runs one page command through a command table and returns its answer.
#include <memory>
#include <optional>
#include <string>

#include "dispatch/command_table.hpp"

namespace dicewick::shell::test_support {

inline dispatch::Answer run_command(App& app, const dispatch::CommandTable& table, const std::string& name,
                                    Json args = Json::object()) {
  // The callback holds its own share of the slot, so a late answer still writes to live memory.
  auto answer = std::make_shared<std::optional<dispatch::Answer>>();
  dispatch::Call call;
  call.name = name;
  call.args = std::move(args);
  call.window_label = "popover";
  call.responder = std::make_shared<dispatch::Responder>([answer](dispatch::Answer a) { *answer = std::move(a); });
  if (!dispatch::dispatch_command(app, table, std::move(call))) return dispatch::Answer::error("not handled");
  return answer->value_or(dispatch::Answer::error("no answer"));
}

}  // namespace dicewick::shell::test_support
