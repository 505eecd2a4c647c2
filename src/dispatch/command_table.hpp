#pragma once
// The dispatch table: exact command names to their entries. Each module adds
// its own commands (register_*_commands); dispatch_command routes a call.
#include <functional>
#include <string>
#include <unordered_map>

#include "app/app.hpp"
#include "dispatch/command.hpp"

namespace dicewick::dispatch {

enum class Runs { Main, Task };

// An entry extracts its arguments, runs and resolves call.responder once.
using CommandEntry = std::function<void(App&, Call&)>;

class CommandTable {
 public:
  void add(std::string name, Runs runs, CommandEntry entry);
  struct Entry {
    Runs runs;
    CommandEntry run;
  };
  const Entry* find(const std::string& name) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, Entry> entries_;
};

// Routes one call. Unknown names are not handled (false); the channel then
// rejects the call with "Command <name> not found". Task commands move to the
// loop's pool and return at once.
bool dispatch_command(App& app, const CommandTable& table, Call call);

std::string not_found_text(const std::string& name);

}  // namespace dicewick::dispatch
