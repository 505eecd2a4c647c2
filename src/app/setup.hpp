#pragma once
// The one-shot setup step, run on the main thread once the loop is ready and
// the hidden popover window exists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/build_environment.hpp"
#include "runtime/app.hpp"
#include "shell/shortcut/state.hpp"
#include "updates/updater_config.hpp"

namespace dicewick::app {

inline constexpr const char* kDefaultMainShortcut = "Alt+Shift+D";

struct SetupInputs {
  // Read once by start-up and handed over here.
  updates::UpdaterConfig updater;
  BuildEnvironment environment = BuildEnvironment::Sandbox;
  // The program's arguments without its path, as the system gave them.
  std::vector<std::string> args;
  bool perf_mode = false;
  std::vector<std::uint8_t> tray_icon_png;
};

// Sharing, updates, tray menu and icon, early show in performance mode,
// stored state, favourites index, main and favourite shortcuts, the command
// line, and links made ready. Fails only when the tray menu, the tray icon or
// the early show fails.
Status setup_app(App& app, SetupInputs inputs);

// Tries the stored main shortcut; when that is not registered and the stored
// text is not exactly the default, tries the default once.
void register_main_shortcut(const std::string& stored,
                            const std::function<shell::shortcut::ShortcutKind(const std::string&)>& set);

// Marks `Links` ready and evaluates the request held during start-up.
void finish_links(App& app);

}  // namespace dicewick::app
