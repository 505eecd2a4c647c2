#include "dispatch/command_table.hpp"

#include <memory>

namespace dicewick::dispatch {

void CommandTable::add(std::string name, Runs runs, CommandEntry entry) {
  entries_[std::move(name)] = Entry{runs, std::move(entry)};
}

const CommandTable::Entry* CommandTable::find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

bool dispatch_command(App& app, const CommandTable& table, Call call) {
  const CommandTable::Entry* entry = table.find(call.name);
  if (!entry) return false;
  if (entry->runs == Runs::Main) {
    entry->run(app, call);
    return true;
  }
  auto moved = std::make_shared<Call>(std::move(call));
  CommandEntry run = entry->run;
  app.desktop.loop().run_blocking([&app, moved, run] { run(app, *moved); });
  return true;
}

}  // namespace dicewick::dispatch
