// The update commands on a production build's source over an updater
// service the test controls, with a real data folder for the check stamp.
#include <gtest/gtest.h>

#include <future>

#include "persist/records.hpp"
#include "platform/updater.hpp"
#include "support/commands_fixture.hpp"
#include "updates/commands.hpp"
#include "updates/fake/fake_updater.hpp"
#include "updates/state.hpp"

namespace {

using namespace dicewick::updates;
using dicewick::Json;
using dicewick::Result;
using dicewick::Status;
using dicewick::platform::AvailableUpdate;
using dicewick::updates::fake::FakeUpdater;

// Drives the check, install and restart commands through the UpdateState that use() registers on
// the app, with the clock and the updater's answers set by the test. A check stores the version it
// found in the state and its time in settings.json. An install asks the source again and goes on
// only if the same version comes back, and a restart needs an install that succeeded. So use() has
// to come before state() or any command, and a test of installing checks first.
constexpr std::uint64_t kNow = 1'766'130'000;
constexpr const char* kEndpoint = "https://updates.test/updates/latest.json";

class UpdateCommandsTest : public dicewick::testing::CommandsFixture {
 protected:
  // A production build (an update source on the fake updater) or a sandbox build.
  void use(bool production) {
    desktop.set_updater(production ? source : nullptr);
    register_update_state(app, production, UpdaterConfig{kEndpoint, "a2V5", std::nullopt});
    // The lambda reads the member at each call, so a test moves time on by changing now, without
    // registering the state again.
    state().now_seconds = [this] { return now; };
  }
  // Replaces settings.json with default settings plus the given stamp. Schema 1 is made from the
  // current form by taking out threeD and lowering the version number.
  void stamp(std::optional<std::uint64_t> last, int schema = 2) {
    dicewick::persist::Settings settings;
    settings.last_update_check = last;
    Json stored = dicewick::persist::settings_to_json(settings);
    if (schema == 1) {
      stored.erase("threeD");  // what version 2 added
      stored["schemaVersion"] = 1;
    }
    put("settings.json", stored.dump(2));
  }
  UpdateState& state() { return app.states.get<UpdateState>(); }

  FakeUpdater updater;
  FakeUpdater* source = &updater;
  std::uint64_t now = kNow;
};

TEST_F(UpdateCommandsTest, ASandboxBuildHasNoUpdates) {
  use(false);
  stamp(std::nullopt);
  // Taken after stamp(), so that its write is not mistaken for one made by the commands.
  const auto before = snapshot();
  EXPECT_FALSE(update_check_due(app));
  EXPECT_EQ(check_for_update(app), R"({"kind":"not_supported"})");
  EXPECT_EQ(install_update(app), "failed");
  auto restarted = restart_for_update(app);
  ASSERT_FALSE(restarted.ok());
  EXPECT_EQ(restarted.error().message, "no_update_installed");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(UpdateCommandsTest, ACheckIsDueOncADay) {
  use(true);
  // The limit includes its end: 86,400 s is 24 * 60 * 60, so a check is due at exactly that age
  // and not one second earlier. A stamp later than now also counts as due; otherwise a clock that
  // was set back would hold off checks until it caught up.
  struct Case {
    const char* what;
    std::optional<std::uint64_t> last;
    int schema;
    bool due;
  } cases[] = {
      {"never checked", std::nullopt, 2, true},
      {"86,400 s ago", kNow - 86'400, 2, true},
      {"86,399 s ago", kNow - 86'399, 2, false},
      {"just now", kNow, 2, false},
      {"in the future (the clock went back)", kNow + 1, 2, true},
      {"a schema 1 file is not read as current", kNow, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stamp(c.last, c.schema);
    const auto before = snapshot();
    EXPECT_EQ(update_check_due(app), c.due);
    EXPECT_EQ(snapshot(), before);  // only read
  }
  // With no file, or one that does not parse, there is no stamp to go by, so a check is due. The
  // broken text must still be there afterwards, because asking whether a check is due does not
  // write.
  std::filesystem::remove(folder / "settings.json");
  EXPECT_TRUE(update_check_due(app));
  put("settings.json", "{not json");
  EXPECT_TRUE(update_check_due(app));
  EXPECT_EQ(file("settings.json"), "{not json");  // not set aside by the test
}

TEST_F(UpdateCommandsTest, EveryCheckIsRecordedAndItsAnswerKept) {
  use(true);
  source->offer("1.0.2");
  EXPECT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  EXPECT_EQ(state().latest_version, std::optional<std::string>("1.0.2"));
  EXPECT_EQ(settings_json()["lastUpdateCheck"], kNow);
  EXPECT_FALSE(update_check_due(app));

  // A failed check forgets the offer and still counts as a check.
  now += 90'000;
  source->fail();
  EXPECT_EQ(check_for_update(app), R"({"kind":"failed"})");
  EXPECT_EQ(state().latest_version, std::nullopt);
  // The stamp moves on although the check failed, so the next one falls due 86,400 s after the
  // failure and not at once.
  EXPECT_EQ(settings_json()["lastUpdateCheck"], kNow + 90'000);
  EXPECT_FALSE(update_check_due(app));

  // Ten seconds after the last check none is due, yet check_for_update() still asks the source and
  // records the new time: it does not consult update_check_due() itself.
  now += 10;
  source->offer_nothing();
  EXPECT_EQ(check_for_update(app), R"({"kind":"up_to_date"})");
  EXPECT_EQ(settings_json()["lastUpdateCheck"], kNow + 90'010);
}

TEST_F(UpdateCommandsTest, RecordingMigratesASchemaOneFile) {
  use(true);
  Json old = dicewick::persist::settings_to_json(dicewick::persist::Settings{});
  old.erase("threeD");
  old["schemaVersion"] = 1;
  // A value that differs from the one the check writes, to show that migration carries the user's
  // settings over and does not start from defaults.
  old["shortcut"] = "Control+Alt+R";
  put("settings.json", old.dump(2));
  // Due because the file is still schema 1. The check below then writes it as schema 2 with a
  // stamp, which ends that.
  EXPECT_TRUE(update_check_due(app));
  source->offer_nothing();
  EXPECT_EQ(check_for_update(app), R"({"kind":"up_to_date"})");
  const Json settings = settings_json();
  EXPECT_EQ(settings["schemaVersion"], 2);
  EXPECT_EQ(settings["shortcut"], "Control+Alt+R");
  EXPECT_EQ(settings["lastUpdateCheck"], kNow);
  EXPECT_FALSE(update_check_due(app));
}

TEST_F(UpdateCommandsTest, InstallNeedsACheckFirst) {
  use(true);
  // No version has been found yet, so the install fails before the source is asked: both the
  // request list and the install list stay empty.
  EXPECT_EQ(install_update(app), "failed");
  EXPECT_TRUE(source->requests.empty());
  EXPECT_TRUE(source->installs.empty());
  ASSERT_FALSE(restart_for_update(app).ok());
}

TEST_F(UpdateCommandsTest, InstallsExactlyWhatTheRecheckFound) {
  use(true);
  source->offer("1.0.2", "https://updates.test/first");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  // Same version, but the server now names another copy: the re-check's
  // own answer is what gets installed.
  source->offer("1.0.2", "https://updates.test/second");
  EXPECT_EQ(install_update(app), "installed");
  ASSERT_EQ(source->installs.size(), 1u);
  EXPECT_EQ(source->installs[0].url, "https://updates.test/second");
  EXPECT_TRUE(state().installed);

  EXPECT_TRUE(restart_for_update(app).ok());
  // While the loop runs, a restart is asked for by ending it with this exit code.
  EXPECT_EQ(desktop.fake_loop().exit_code(), dicewick::platform::kRestartExitCode);
}

TEST_F(UpdateCommandsTest, AnotherVersionAtInstallTimeFails) {
  use(true);
  source->offer("1.0.2");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  source->offer("1.0.3");
  // The re-check found 1.0.3, but 1.0.2 is what the last check reported. The install stops there
  // and does not swap in a version that was never shown.
  EXPECT_EQ(install_update(app), "failed");
  EXPECT_TRUE(source->installs.empty());
  EXPECT_EQ(state().latest_version, std::optional<std::string>("1.0.2"));  // the page has to check again

  // The unary plus turns each lambda into a plain function pointer. Without it the two would have
  // different types and could not share one braced list.
  for (auto recheck : {+[](FakeUpdater& s) { s.offer_nothing(); }, +[](FakeUpdater& s) { s.fail(); }}) {
    recheck(*source);
    EXPECT_EQ(install_update(app), "failed");
  }
  EXPECT_TRUE(source->installs.empty());
  EXPECT_FALSE(state().installed);
}

TEST_F(UpdateCommandsTest, AFailedInstallLeavesNothingToRestartInto) {
  use(true);
  source->offer("1.0.2");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  // One offer for the check above and one for the re-check inside install_update(), so that the
  // failure comes from the install step itself.
  source->offer("1.0.2");
  source->install_result = dicewick::make_error("signature does not verify");
  EXPECT_EQ(install_update(app), "failed");
  EXPECT_FALSE(state().installed);
  auto restarted = restart_for_update(app);
  ASSERT_FALSE(restarted.ok());
  EXPECT_EQ(restarted.error().message, "no_update_installed");
  EXPECT_FALSE(desktop.fake_loop().exit_code().has_value());
}

TEST_F(UpdateCommandsTest, OneInstallAtATime) {
  use(true);
  source->offer("1.0.2");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  source->offer("1.0.2");
  source->offer("1.0.2");
  source->hold_install = true;
  auto first = std::async(std::launch::async, [this] { return install_update(app); });
  // Waits until the first install is inside the source. Without this the second call might run
  // first and be the one that is held.
  source->wait_for_install();
  // Has to return while the first install is still held; if it waited its turn, release_install()
  // would not be reached. EXPECT is used because leaving the test here would make the future's
  // destructor wait for the held install.
  EXPECT_EQ(install_update(app), "failed");
  source->release_install();
  EXPECT_EQ(first.get(), "installed");
  EXPECT_EQ(source->installs.size(), 1u);
}

TEST_F(UpdateCommandsTest, ChecksAtTheCompiledEndpointAndRestartsAtOnceWhenTheLoopIsGone) {
  use(true);
  source->offer("1.0.2");
  EXPECT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  ASSERT_EQ(source->requests.size(), 1u);
  EXPECT_EQ(source->requests[0].endpoint, kEndpoint);
  EXPECT_EQ(source->requests[0].public_key, "a2V5");
  // use() does not name this limit, so the 30 seconds come from the code under test.
  EXPECT_EQ(source->requests[0].time_limit, std::chrono::seconds(30));
  source->offer("1.0.2");
  ASSERT_EQ(install_update(app), "installed");

  // With no loop left to take an exit code, the restart is asked of the source directly, which the
  // counter shows.
  desktop.fake_loop().set_gone(true);
  EXPECT_FALSE(restart_for_update(app).ok());  // the fake does not restart
  EXPECT_EQ(source->restarts, 1);
}

}  // namespace
