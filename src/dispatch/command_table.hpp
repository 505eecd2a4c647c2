#pragma once
// The dispatch table: exact command names to their entries. Each module adds
// its own commands (register_*_commands); dispatch_command routes a call.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app.hpp"
#include "dispatch/command.hpp"

namespace dicewick::dispatch {

enum class Runs { Main, Task };

// An entry extracts its arguments, runs and resolves call.responder once.
using CommandEntry = std::function<void(App&, Call&)>;

// Resolves the call's responder (once; later answers are ignored).
inline void respond(Call& call, Answer answer) { call.responder->resolve(std::move(answer)); }
// The answer of a command that returns nothing or fails with a text.
inline Answer answer_of(const Status& status) {
  return status ? Answer::null() : Answer::error(status.error().message);
}

class CommandTable {
 public:
  // A name that is already taken keeps its first entry; the repeat is
  // remembered in duplicates() so a test of the table catches it.
  void add(std::string name, Runs runs, CommandEntry entry);
  struct Entry {
    Runs runs;
    CommandEntry run;
  };
  const Entry* find(const std::string& name) const;
  std::size_t size() const { return entries_.size(); }
  // The registered names, sorted.
  std::vector<std::string> names() const;
  const std::vector<std::string>& duplicates() const { return duplicates_; }

 private:
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> duplicates_;
};

// Routes one call by its exact name (no case folding, no trimming). Unknown
// names are not handled (false); the channel then rejects the call with
// "Command <name> not found". A main command answers before this returns (one
// that forgot is answered with an error rather than left hanging); a task
// command moves to the loop's pool and this returns at once.
bool dispatch_command(App& app, const CommandTable& table, Call call);

std::string not_found_text(const std::string& name);
std::string no_answer_text(const std::string& name);

}  // namespace dicewick::dispatch
