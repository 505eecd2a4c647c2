#include "app/app_commands.hpp"

#include "app/manifest.hpp"
#include "base/json.hpp"
#include "runtime/quit.hpp"
#include "updates/updater_config.hpp"

namespace dicewick::app {

AppInfo app_info() {
  // Read again from the compiled text each time; it cannot change, and an
  // unreadable text simply has no override.
  const auto config = updates::load_updater_config();
  return AppInfo{std::string(manifest::kVersion), kDistribution, kBuildEnvironment,
                 config.ok() && config.value().override_endpoint.has_value(), kUpdaterBuilt};
}

std::string app_info_json(const AppInfo& info) {
  // Updates are offered by production builds that carry an updater.
  const bool supported = info.updater_built && info.environment == BuildEnvironment::Production;
  Json answer = Json::object();
  answer["version"] = info.version;
  answer["distribution"] = info.distribution;
  answer["environment"] = environment_name(info.environment);
  answer["updater"] = info.updater_override ? "override" : "production";
  answer["updatesSupported"] = supported;
  return to_compact(answer);
}

void register_app_commands(CommandTable& table) {
  table.add("quit_app", channel::Runs::Main, [](App& app, platform::Call& call) {
    // When the loop is gone the process ends here and nothing is answered.
    runtime::quit_application(app);
    channel::respond(call, platform::Answer::null());
  });
  table.add("app_info", channel::Runs::Main, [](App&, platform::Call& call) {
    channel::respond(call, platform::Answer::json_text(app_info_json(app_info())));
  });
}

}  // namespace dicewick::app
