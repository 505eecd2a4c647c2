#pragma once
// Commands about the application as a whole: quitting and what this build is.
#include <string>

#include "app/app.hpp"
#include "app/build_environment.hpp"
#include "dispatch/command_table.hpp"

namespace dicewick::app_commands {

// This build: downloaded directly, for Linux desktops.
inline constexpr const char* kDistribution = "direct-linux";

struct AppInfo {
  std::string version;
  std::string distribution;
  app::BuildEnvironment environment = app::BuildEnvironment::Sandbox;
  bool updater_override = false;  // the compiled updater configuration names an override
};

// The answer for this build.
AppInfo app_info();
// {"version":…,"distribution":…,"environment":…,"updater":…,"updatesSupported":…}
std::string app_info_json(const AppInfo& info);

// quit_app, app_info
void register_commands(dispatch::CommandTable& table);

}  // namespace dicewick::app_commands
