/*
 * The answer comes back through a callback that fills a slot shared with this function, so it is
 * seen here when the command responds before dispatch returns.
 */
#pragma once
// Runs one page command through a command table and returns its answer.
#include <memory>
#include <optional>
#include <string>

#include "runtime/commands.hpp"

namespace dicewick::shell::test_support {

inline platform::Answer run_command(App& app, const CommandTable& table, const std::string& name,
                                    Json args = Json::object()) {
  // Shared ownership keeps the slot alive for a responder that outlives this call.
  auto answer = std::make_shared<std::optional<platform::Answer>>();
  platform::Call call;
  call.name = name;
  call.args = std::move(args);
  call.window_label = "popover";
  call.responder = std::make_shared<platform::Responder>([answer](platform::Answer a) { *answer = std::move(a); });
  if (!runtime::dispatch_command(app, table, std::move(call))) return platform::Answer::error("not handled");
  return answer->value_or(platform::Answer::error("no answer"));
}

}  // namespace dicewick::shell::test_support
