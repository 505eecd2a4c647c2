#include "app_commands.hpp"

#include <gtest/gtest.h>

#include "app/managed_states.hpp"
#include "dispatch/command_table.hpp"
#include "platform/fake/fake_desktop.hpp"

namespace dicewick::app_commands {
namespace {

using app::BuildEnvironment;

TEST(AppInfo, AnswersTheBuildInItsKeyOrder) {
  const std::pair<AppInfo, std::string> cases[] = {
      {{"1.0.1", kDistribution, BuildEnvironment::Production, false},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"production","updater":"production","updatesSupported":true})"},
      {{"1.0.1", kDistribution, BuildEnvironment::Sandbox, false},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"sandbox","updater":"production","updatesSupported":false})"},
      {{"2.0.0-beta.1+7", kDistribution, BuildEnvironment::Sandbox, true},
       R"({"version":"2.0.0-beta.1+7","distribution":"direct-linux","environment":"sandbox","updater":"override","updatesSupported":false})"},
      {{"1.0.1", kDistribution, BuildEnvironment::Production, true},
       R"({"version":"1.0.1","distribution":"direct-linux","environment":"production","updater":"override","updatesSupported":true})"},
  };
  for (const auto& [info, json] : cases) EXPECT_EQ(app_info_json(info), json);
}

TEST(AppInfo, ThisBuild) {
  const AppInfo info = app_info();
  EXPECT_EQ(info.version, DICEWICK_VERSION);
  EXPECT_EQ(info.environment, app::kBuildEnvironment);
}

class AppCommands : public ::testing::Test {
 protected:
  AppCommands() {
    app::install_states(app.states, app::managed_states());
    register_commands(table);
  }
  dispatch::Answer run(const std::string& name) {
    dispatch::Answer answer{dispatch::Answer::Kind::Error, "unanswered"};
    dispatch::Call call;
    call.name = name;
    call.responder = std::make_shared<dispatch::Responder>([&](dispatch::Answer a) { answer = std::move(a); });
    EXPECT_TRUE(dispatch::dispatch_command(app, table, std::move(call)));
    return answer;
  }

  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
  dispatch::CommandTable table;
};

TEST_F(AppCommands, QuitAsksTheLoopToEndWithZero) {
  EXPECT_EQ(run("quit_app").kind, dispatch::Answer::Kind::Null);
  EXPECT_EQ(desktop.fake_loop().exit_code(), std::optional<int>(0));
}

TEST_F(AppCommands, AppInfoAnswersJson) {
  const auto answer = run("app_info");
  EXPECT_EQ(answer.kind, dispatch::Answer::Kind::Json);
  EXPECT_EQ(answer.body, app_info_json(app_info()));
}

}  // namespace
}  // namespace dicewick::app_commands
