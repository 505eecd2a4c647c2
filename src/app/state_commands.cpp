// load_state: the stored state for the page, with the shortcuts that could
// not be registered and the files set aside since start-up.
#include <algorithm>

#include "app/commands.hpp"
#include "persist/persist_state.hpp"
#include "persist/stored_state.hpp"
#include "shell/favorite_shortcuts/state.hpp"

namespace dicewick::app {

namespace {

std::vector<std::string> unavailable_favorite_shortcuts(App& app) {
  auto& shortcuts = app.states.get<shell::favorite_shortcuts::FavoriteShortcuts>();
  std::lock_guard lock(shortcuts.mutex);
  return shortcuts.unavailable;
}

// What start-up set aside is reported once, by the first load_state; a name
// this load set aside again is not listed twice.
std::vector<std::string> take_recovered(App& app, const std::vector<std::string>& this_load) {
  auto& startup = app.states.get<persist::StartupRecovered>();
  std::lock_guard lock(startup.mutex);
  std::vector<std::string> files = std::move(startup.files);
  startup.files.clear();
  for (const auto& name : this_load) {
    if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
  }
  return files;
}

void load_state(App& app, platform::Call& call) {
  auto state = persist::load_stored_state(app);
  if (!state) return channel::respond(call, platform::Answer::error(state.error().message));
  state.value().unavailable_shortcuts = unavailable_favorite_shortcuts(app);
  state.value().recovered = take_recovered(app, state.value().recovered);
  channel::respond(call, platform::Answer::json(persist::stored_state_to_json(state.value())));
}

}  // namespace

void register_state_commands(CommandTable& table) { table.add("load_state", channel::Runs::Main, load_state); }

}  // namespace dicewick::app
