// The update commands over a source the test controls, with a real data
// folder for the check stamp.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>

#include "persist/persist_fixture.hpp"
#include "persist/records.hpp"
#include "platform/fake/fake_updater.hpp"
#include "platform/updater.hpp"
#include "shell/updates/commands.hpp"
#include "shell/updates/state.hpp"

namespace {

using namespace dicewick::shell::updates;
using dicewick::platform::AvailableUpdate;
using dicewick::Json;
using dicewick::Result;
using dicewick::Status;

// A fixed time makes the day limits exact; the tests move their own clock from here instead of
// reading the real one.
constexpr std::uint64_t kNow = 1'766'130'000;

// Answers queued checks in order; records every install it is asked for.
class ScriptedSource final : public UpdateSource {
 public:
  // The count goes up even when nothing is queued, so a test can tell an install refused outright
  // from one that asked first. An empty queue answers with an error, which makes an unplanned
  // check show up as a failed one.
  Result<std::optional<AvailableUpdate>> check() override {
    std::lock_guard lock(mutex);
    ++checks;
    if (answers.empty()) return dicewick::make_error("no answer scripted");
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Status download_and_install(const AvailableUpdate& update) override {
    {
      // The lock has its own scope because the hold below locks the same mutex again, and one
      // thread cannot lock a std::mutex twice. The update is recorded before the outcome is known,
      // so installs lists requests, not successes.
      std::lock_guard lock(mutex);
      installs.push_back(update);
    }
    // Read without the lock: the test sets hold_install before it starts the thread, and clears it
    // only after seeing install_started, which is set below under the lock.
    if (hold_install) {
      std::unique_lock lock(mutex);
      install_started = true;
      changed.notify_all();
      // The wait lets go of the mutex while it sleeps, so the test can take it and clear
      // hold_install. The predicate covers spurious wake-ups.
      changed.wait(lock, [this] { return !hold_install; });
    }
    return install_result;
  }
  void offer(const std::string& version, const std::string& url = "https://updates.test/p") {
    answers.push_back(std::optional<AvailableUpdate>(AvailableUpdate{version, url, "c2ln", "key"}));
  }
  void offer_nothing() { answers.push_back(std::optional<AvailableUpdate>()); }
  void fail() { answers.push_back(dicewick::make_error("network down")); }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Result<std::optional<AvailableUpdate>>> answers;
  std::vector<AvailableUpdate> installs;
  int checks = 0;
  // A default Status counts as success, so installs work unless a test puts an error here.
  Status install_result;
  bool hold_install = false;
  bool install_started = false;
};

class UpdateCommandsTest : public persist_test::PersistFixture {
 protected:
  // A null source gives the state of a build without updates. The clock is a lambda over the
  // member now, so a test that adds to now moves time for the state already managed.
  void use(std::shared_ptr<ScriptedSource> with) {
    auto state = std::make_shared<UpdateState>();
    state->source = std::move(with);
    state->now_seconds = [this] { return now; };
    app.states.manage(state, "UpdateState");
  }
  // Writes the settings file directly rather than through a check. The schema 1 form is a current
  // file with one field removed and the version lowered, so the stamp itself is still in it.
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

  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  std::uint64_t now = kNow;
};

// An empty stamp makes a check due when there is a source, so the false here comes from the
// missing source. The equal snapshots show that neither the check nor the install wrote a stamp.
TEST_F(UpdateCommandsTest, ASandboxBuildHasNoUpdates) {
  use(nullptr);
  stamp(std::nullopt);
  const auto before = snapshot();
  EXPECT_FALSE(update_check_due(app));
  EXPECT_EQ(check_for_update(app), R"({"kind":"not_supported"})");
  EXPECT_EQ(install_update(app), "failed");
  auto restarted = restart_for_update(app);
  ASSERT_FALSE(restarted.ok());
  EXPECT_EQ(restarted.error().message, "no_update_installed");
  EXPECT_EQ(snapshot(), before);
}

// The limit is inclusive: a check is due at 86,400 s but not at 86,399 s. A stamp ahead of the
// clock is due as well; otherwise a clock set back would hold off checks until time caught up.
TEST_F(UpdateCommandsTest, ACheckIsDueOncADay) {
  use(source);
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
    // Taken after stamp has written the file, so the comparison covers the question alone. The
    // schema 1 file must stay as it is here too; only a recorded check migrates it.
    const auto before = snapshot();
    EXPECT_EQ(update_check_due(app), c.due);
    EXPECT_EQ(snapshot(), before);  // only read
  }
  // A missing file and one that does not parse both leave no stamp to go by, so a check is due.
  std::filesystem::remove(folder / "settings.json");
  EXPECT_TRUE(update_check_due(app));
  put("settings.json", "{not json");
  EXPECT_TRUE(update_check_due(app));
  EXPECT_EQ(file("settings.json"), "{not json");  // not set aside by the test
}

TEST_F(UpdateCommandsTest, EveryCheckIsRecordedAndItsAnswerKept) {
  use(source);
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
  // The 90,000 s that passed exceed the 86,400 s limit, so it is this new stamp that makes the
  // next question answer false. Without it a broken network would leave a check due each time.
  EXPECT_EQ(settings_json()["lastUpdateCheck"], kNow + 90'000);
  EXPECT_FALSE(update_check_due(app));

  // Ten seconds after the last stamp no check is due, yet check_for_update still asks the source
  // and stamps: the day limit belongs to update_check_due, not to the check itself.
  now += 10;
  source->offer_nothing();
  EXPECT_EQ(check_for_update(app), R"({"kind":"up_to_date"})");
  EXPECT_EQ(settings_json()["lastUpdateCheck"], kNow + 90'010);
}

TEST_F(UpdateCommandsTest, RecordingMigratesASchemaOneFile) {
  use(source);
  Json old = dicewick::persist::settings_to_json(dicewick::persist::Settings{});
  old.erase("threeD");
  old["schemaVersion"] = 1;
  // A value set by the user, there to show that the migration keeps other settings while it raises
  // the version and adds the stamp.
  old["shortcut"] = "Control+Alt+R";
  put("settings.json", old.dump(2));
  EXPECT_TRUE(update_check_due(app));
  source->offer_nothing();
  EXPECT_EQ(check_for_update(app), R"({"kind":"up_to_date"})");
  const Json settings = settings_json();
  EXPECT_EQ(settings["schemaVersion"], 2);
  EXPECT_EQ(settings["shortcut"], "Control+Alt+R");
  EXPECT_EQ(settings["lastUpdateCheck"], kNow);
  EXPECT_FALSE(update_check_due(app));
}

// The count staying 0 shows that the install gives up before it asks the source: without an
// earlier check there is no version to compare a re-check with.
TEST_F(UpdateCommandsTest, InstallNeedsACheckFirst) {
  use(source);
  EXPECT_EQ(install_update(app), "failed");
  EXPECT_EQ(source->checks, 0);
  EXPECT_TRUE(source->installs.empty());
  ASSERT_FALSE(restart_for_update(app).ok());
}

// Each call uses up one queued answer: check_for_update takes the first, and install_update asks
// again and takes the second.
TEST_F(UpdateCommandsTest, InstallsExactlyWhatTheRecheckFound) {
  use(source);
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
  EXPECT_EQ(desktop.fake_loop().exit_code(), dicewick::platform::kRestartExitCode);
}

// The page was shown 1.0.2 and the re-check finds 1.0.3, so nothing is installed: the version
// accepted and the version found must be the same.
TEST_F(UpdateCommandsTest, AnotherVersionAtInstallTimeFails) {
  use(source);
  source->offer("1.0.2");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  source->offer("1.0.3");
  EXPECT_EQ(install_update(app), "failed");
  EXPECT_TRUE(source->installs.empty());
  EXPECT_EQ(state().latest_version, std::optional<std::string>("1.0.2"));  // the page has to check again

  // The unary plus turns each captureless lambda into a plain function pointer, which gives the
  // list one element type. Each pass queues the one answer that the re-check inside install_update
  // will take.
  for (auto recheck : {+[](ScriptedSource& s) { s.offer_nothing(); }, +[](ScriptedSource& s) { s.fail(); }}) {
    recheck(*source);
    EXPECT_EQ(install_update(app), "failed");
  }
  EXPECT_TRUE(source->installs.empty());
  EXPECT_FALSE(state().installed);
}

TEST_F(UpdateCommandsTest, AFailedInstallLeavesNothingToRestartInto) {
  use(source);
  source->offer("1.0.2");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  // This second offer matches the first, so the re-check passes and the failure comes from the
  // install itself.
  source->offer("1.0.2");
  source->install_result = dicewick::make_error("signature does not verify");
  EXPECT_EQ(install_update(app), "failed");
  EXPECT_FALSE(state().installed);
  auto restarted = restart_for_update(app);
  ASSERT_FALSE(restarted.ok());
  EXPECT_EQ(restarted.error().message, "no_update_installed");
  // No exit code means the refused restart did not tell the loop to end.
  EXPECT_FALSE(desktop.fake_loop().exit_code().has_value());
}

TEST_F(UpdateCommandsTest, OneInstallAtATime) {
  use(source);
  source->offer("1.0.2");
  ASSERT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  // Two matching answers are queued: one for the install on the thread, and one so that the second
  // call cannot fail merely for want of an answer.
  source->offer("1.0.2");
  source->offer("1.0.2");
  source->hold_install = true;
  auto first = std::async(std::launch::async, [this] { return install_update(app); });
  {
    std::unique_lock lock(source->mutex);
    // Makes sure the first install is inside the source before the second is tried; otherwise the
    // call below could get there first and be the one held.
    source->changed.wait(lock, [this] { return source->install_started; });
  }
  EXPECT_EQ(install_update(app), "failed");
  {
    std::lock_guard lock(source->mutex);
    source->hold_install = false;
  }
  source->changed.notify_all();
  // get waits for the thread to finish, so installs can be read afterwards without the lock.
  EXPECT_EQ(first.get(), "installed");
  EXPECT_EQ(source->installs.size(), 1u);
}

}  // namespace

namespace {

using dicewick::platform::UpdateRequest;
using dicewick::platform::fake::FakeUpdater;

// The real source of a production build, on the framework's updater service.
class EndpointSourceTest : public persist_test::PersistFixture {
 protected:
  // With production true, register_update_state sets up the source itself, so these tests script
  // the desktop's updater instead of handing in a ScriptedSource.
  EndpointSourceTest() {
    desktop.set_updater(&updater);
    register_update_state(app, /*production=*/true,
                          UpdaterConfig{"https://updates.test/updates/latest.json", "a2V5", std::nullopt});
  }
  static AvailableUpdate offer(const std::string& url) { return AvailableUpdate{"1.0.2", url, "c2ln", "a2V5"}; }

  FakeUpdater updater;
};

TEST_F(EndpointSourceTest, AsksTheUpdaterAtTheCompiledEndpointAndInstallsWhatTheRecheckFound) {
  updater.answers.push_back(std::optional<AvailableUpdate>(offer("https://updates.test/first")));
  EXPECT_EQ(check_for_update(app), R"({"kind":"available","version":"1.0.2"})");
  ASSERT_EQ(updater.requests.size(), 1u);
  EXPECT_EQ(updater.requests[0].endpoint, "https://updates.test/updates/latest.json");
  EXPECT_EQ(updater.requests[0].public_key, "a2V5");
  EXPECT_EQ(updater.requests[0].time_limit, std::chrono::seconds(30));

  updater.answers.push_back(std::optional<AvailableUpdate>(offer("https://updates.test/second")));
  EXPECT_EQ(install_update(app), "installed");
  ASSERT_EQ(updater.installs.size(), 1u);
  // Comparing the whole update shows that its other fields, not just the address, reach the
  // updater unchanged.
  EXPECT_EQ(updater.installs[0], offer("https://updates.test/second"));

  // With the loop already gone the restart happens at once.
  desktop.fake_loop().set_gone(true);
  auto restarted = restart_for_update(app);
  // The fake returns from the restart, so control comes back to the caller, which must then get an
  // error rather than success.
  EXPECT_EQ(updater.restarts, 1);
  EXPECT_FALSE(restarted.ok());
}

// Uses its own desktop and App, so the state comes from register_update_state alone; an empty
// config is enough when no source is made.
TEST(UpdateRegistration, ASandboxBuildHasNoSource) {
  dicewick::platform::fake::FakeDesktop desktop;
  dicewick::App app{desktop, {}};
  register_update_state(app, /*production=*/false, UpdaterConfig{});
  EXPECT_EQ(app.states.get<UpdateState>().source, nullptr);
  EXPECT_EQ(check_for_update(app), R"({"kind":"not_supported"})");
}

}  // namespace
