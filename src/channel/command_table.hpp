#pragma once
// The dispatch table: exact command names to their entries. Each module adds
// its own commands (register_commands); dispatch_command routes a call. The
// table is written for any application handle; the program's is
// runtime/commands.hpp's CommandTable.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "channel/task_gate.hpp"
#include "platform/call.hpp"
#include "platform/event_loop.hpp"

namespace dicewick::channel {

enum class Runs { Main, Task };

// Resolves the call's responder (once; later answers are ignored).
inline void respond(platform::Call& call, platform::Answer answer) { call.responder->resolve(std::move(answer)); }

// The answer of a command that returns nothing or fails with a text.
inline platform::Answer answer_of(const Status& status) {
  return status ? platform::Answer::null() : platform::Answer::error(status.error().message);
}

// Answers `command(arg)`, or the extraction error when there is no argument.
template <class T, class Command>
void with_arg(platform::Call& call, Result<T> arg, Command&& command) {
  if (!arg) return respond(call, platform::Answer::error(arg.error().message));
  respond(call, command(std::move(arg).value()));
}

// "Command <name> gave no answer"
std::string no_answer_text(const std::string& name);

template <class Handle>
class CommandTable {
 public:
  // An entry extracts its arguments, runs and resolves call.responder once.
  using Run = std::function<void(Handle&, platform::Call&)>;
  struct Entry {
    Runs runs;
    Run run;
  };

  // A name that is already taken keeps its first entry; the repeat is
  // remembered in duplicates() so a test of the table catches it.
  void add(std::string name, Runs runs, Run run) {
    if (!entries_.try_emplace(name, Entry{runs, std::move(run)}).second) duplicates_.push_back(std::move(name));
  }
  const Entry* find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::size_t size() const { return entries_.size(); }
  // The registered names, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::vector<std::string>& duplicates() const { return duplicates_; }

 private:
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> duplicates_;
};

// Routes one call by its exact name (no case folding, no trimming). Unknown
// names are not handled (false); the channel then rejects the call with
// "Command <name> not found". A main command answers before this returns (one
// that forgot is answered with an error rather than left hanging); a task
// command moves to the loop's pool and this returns at once. A task runs
// only while `gate` is open, and the gate counts it until it has ended.
template <class Handle>
bool dispatch_command(Handle& handle, platform::EventLoop& loop, const std::shared_ptr<TaskGate>& gate,
                      const CommandTable<Handle>& table, platform::Call call) {
  const auto* entry = table.find(call.name);
  if (!entry) return false;
  if (entry->runs == Runs::Main) {
    entry->run(handle, call);
    if (call.responder && !call.responder->resolved()) {
      call.responder->resolve(platform::Answer::error(no_answer_text(call.name)));
    }
    return true;
  }
  auto moved = std::make_shared<platform::Call>(std::move(call));
  auto run = entry->run;
  loop.run_blocking([&handle, gate, moved, run] {
    // Once the gate has closed the handle is being torn down: the call is
    // dropped unanswered.
    if (auto pass = gate->enter()) run(handle, *moved);
  });
  return true;
}

}  // namespace dicewick::channel
