/*
 * Checks the app_info JSON, first for hand-made builds and then for the build under test, and runs
 * the app's commands by name. The fixture wires a fake desktop, the managed states and a command
 * table together, and its run helper sends a call through dispatch_command and hands back the
 * captured answer.
 */
#include "app/app_commands.hpp"

#include <gtest/gtest.h>

#include "app/managed_states.hpp"
#include "app/manifest.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "runtime/commands.hpp"

namespace dicewick::app {
namespace {

// Whole strings are compared, so key order counts. The first flag turns "updater" into "override"
// and leaves updatesSupported alone; that is true only for a production build whose second flag,
// the built-in updater, is set. The sandbox rows therefore answer false even with true in that
// place.
TEST(AppInfo, AnswersTheBuildInItsKeyOrder) {
  const std::pair<AppInfo, std::string> cases[] = {
      {{"1.0.1", kDistribution, BuildEnvironment::Production, false, true},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"production","updater":"production","updatesSupported":true})"},
      {{"1.0.1", kDistribution, BuildEnvironment::Sandbox, false, true},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"sandbox","updater":"production","updatesSupported":false})"},
      {{"2.0.0-beta.1+7", kDistribution, BuildEnvironment::Sandbox, true, true},
       R"({"version":"2.0.0-beta.1+7","distribution":"direct-linux","environment":"sandbox","updater":"override","updatesSupported":false})"},
      {{"1.0.1", kDistribution, BuildEnvironment::Production, true, true},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"production","updater":"override","updatesSupported":true})"},
      // Without an updater no build offers updates.
      {{"1.0.1", kDistribution, BuildEnvironment::Production, false, false},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"production","updater":"production","updatesSupported":false})"},
  };
  for (const auto& [info, json] : cases) EXPECT_EQ(app_info_json(info), json);
}

TEST(AppInfo, ThisBuild) {
  const AppInfo info = app_info();
  EXPECT_EQ(info.version, manifest::kVersion);
  EXPECT_EQ(info.environment, kBuildEnvironment);
  // The updater is built in; a production build offers updates, a sandbox build none.
  EXPECT_TRUE(info.updater_built);
  const bool production = kBuildEnvironment == BuildEnvironment::Production;
  // Looks for the one field that depends on the build, so the test holds for production and
  // sandbox alike.
  EXPECT_NE(app_info_json(info).find(production ? R"("updatesSupported":true)" : R"("updatesSupported":false)"),
            std::string::npos);
}

class AppCommands : public ::testing::Test {
 protected:
  AppCommands() {
    app::install_states(app.states, app::managed_states());
    register_app_commands(table);
  }
  platform::Answer run(const std::string& name) {
    // Starts as an error, so a command that never responds can't pass for a success.
    platform::Answer answer{platform::Answer::Kind::Error, "unanswered"};
    platform::Call call;
    call.name = name;
    // The responder writes to a local by reference, so this helper suits only commands that answer
    // before dispatch_command returns.
    call.responder = std::make_shared<platform::Responder>([&](platform::Answer a) { answer = std::move(a); });
    EXPECT_TRUE(runtime::dispatch_command(app, table, std::move(call)));
    return answer;
  }

  // Declared before app, which is constructed from it; members are built in this order and
  // destroyed in reverse.
  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
  CommandTable table;
};

TEST_F(AppCommands, QuitAsksTheLoopToEndWithZero) {
  EXPECT_EQ(run("quit_app").kind, platform::Answer::Kind::Null);
  // The exit code is optional, so a loop that was never asked to end differs from one asked to end
  // with 0.
  EXPECT_EQ(desktop.fake_loop().exit_code(), std::optional<int>(0));
}

TEST_F(AppCommands, AppInfoAnswersJson) {
  const auto answer = run("app_info");
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Json);
  EXPECT_EQ(answer.body, app_info_json(app_info()));
}

}  // namespace
}  // namespace dicewick::app
