#include "app_commands.hpp"

#include "app/quit.hpp"
#include "core/json.hpp"
#include "manifest/manifest.hpp"
#include "shell/updater_config.hpp"

namespace dicewick::app_commands {

AppInfo app_info() {
  // Read again from the compiled text each time; it cannot change, and an
  // unreadable text simply has no override.
  const auto config = shell::updates::load_updater_config();
  return AppInfo{std::string(manifest::kVersion), kDistribution, app::kBuildEnvironment,
                 config.ok() && config.value().override_endpoint.has_value()};
}

std::string app_info_json(const AppInfo& info) {
  const bool production = info.environment == app::BuildEnvironment::Production;
  Json answer = Json::object();
  answer["version"] = info.version;
  answer["distribution"] = info.distribution;
  answer["environment"] = app::environment_name(info.environment);
  answer["updater"] = info.updater_override ? "override" : "production";
  answer["updatesSupported"] = production;
  return to_compact(answer);
}

void register_commands(dispatch::CommandTable& table) {
  table.add("quit_app", dispatch::Runs::Main, [](App& app, dispatch::Call& call) {
    // When the loop is gone the process ends here and nothing is answered.
    app::quit_application(app);
    dispatch::respond(call, dispatch::Answer::null());
  });
  table.add("app_info", dispatch::Runs::Main, [](App&, dispatch::Call& call) {
    dispatch::respond(call, dispatch::Answer::json_text(app_info_json(app_info())));
  });
}

}  // namespace dicewick::app_commands
