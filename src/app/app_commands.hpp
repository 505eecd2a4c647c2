#pragma once
// Commands about the application as a whole: quitting and what this build is.
#include <string>

#include "app/build_environment.hpp"
#include "runtime/app.hpp"
#include "runtime/commands.hpp"

namespace dicewick::app {

// This build: downloaded directly, for Linux desktops.
inline constexpr const char* kDistribution = "direct-linux";

// Whether this program carries an updater: the Linux one is built in, and
// production builds register it.
inline constexpr bool kUpdaterBuilt = true;

struct AppInfo {
  std::string version;
  std::string distribution;
  app::BuildEnvironment environment = app::BuildEnvironment::Sandbox;
  bool updater_override = false;  // the compiled updater configuration names an override
  bool updater_built = kUpdaterBuilt;
};

// The answer for this build.
AppInfo app_info();
// {"version":…,"distribution":…,"environment":…,"updater":…,"updatesSupported":…}
std::string app_info_json(const AppInfo& info);

// quit_app, app_info
void register_app_commands(CommandTable& table);

}  // namespace dicewick::app
