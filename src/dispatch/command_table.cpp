/*
 * Stores commands by name and runs them either on the calling thread or through the event loop's
 * run_blocking. Registration has to come before dispatch, because a name not yet in the table is
 * reported as unhandled.
 */
#include "dispatch/command_table.hpp"

#include <algorithm>
#include <memory>

namespace dicewick::dispatch {

void CommandTable::add(std::string name, Runs runs, CommandEntry entry) {
  // The map copies name, so it is still intact to be recorded as a duplicate.
  if (!entries_.try_emplace(name, Entry{runs, std::move(entry)}).second) duplicates_.push_back(std::move(name));
}

const CommandTable::Entry* CommandTable::find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

std::string no_answer_text(const std::string& name) { return "Command " + name + " gave no answer"; }

bool dispatch_command(App& app, const CommandTable& table, Call call) {
  const CommandTable::Entry* entry = table.find(call.name);
  if (!entry) return false;
  if (entry->runs == Runs::Main) {
    entry->run(app, call);
    if (call.responder && !call.responder->resolved()) call.responder->resolve(Answer::error(no_answer_text(call.name)));
    return true;
  }
  // The task shares ownership of the call and copies the entry's function, so neither depends on
  // this stack frame or the table. app is held by reference and must outlive the task.
  auto moved = std::make_shared<Call>(std::move(call));
  CommandEntry run = entry->run;
  app.desktop.loop().run_blocking([&app, moved, run] { run(app, *moved); });
  return true;
}

}  // namespace dicewick::dispatch
