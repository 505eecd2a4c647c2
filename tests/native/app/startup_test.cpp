// Start-up on the fake framework: what is registered in which order, the exit
// codes, second starts, and that a failed start leaves no stored file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "app/large_stack_thread.hpp"
#include "app/manifest.hpp"
#include "app/run.hpp"
#include "links/links_state.hpp"
#include "persist/persist_state.hpp"
#include "platform/fake/fake_framework.hpp"
#include "share/sharing.hpp"
#include "shell/favorite_shortcuts/state.hpp"
#include "shell/pending/state.hpp"
#include "shell/picker/state.hpp"
#include "shell/popover/state.hpp"
#include "shell/shortcut/state.hpp"
#include "support/env_var.hpp"
#include "support/temp_folder.hpp"
#include "updates/fake/fake_updater.hpp"
#include "updates/updater_config.hpp"

namespace dicewick::app {
namespace {

namespace fs = std::filesystem;
using platform::fake::FakeApplication;
using platform::fake::FakeFrameworkBuilder;
using platform::fake::FakeSession;

// A fresh home for each test, so that anything start-up writes shows.
class StartupTest : public ::testing::Test {
 protected:
  // All five variables name the same folder, so a file written through any one of them turns up in
  // a single place and home_is_empty() can see it.
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      environment_.emplace_back(name, home_.path().string());
    }
  }
  // Drops the overrides here, while the folder they point at still exists; the fixture's members
  // are destroyed only after TearDown.
  void TearDown() override { environment_.clear(); }

  bool home_is_empty() const { return fs::is_empty(home_.path()); }
  // What an earlier successful start stored (the first-run files) goes.
  void empty_home() const {
    // Deletes what lies in the home but keeps the folder itself, because the environment variables
    // still point at it.
    for (const auto& entry : fs::directory_iterator(home_.path())) fs::remove_all(entry.path());
  }

  // Starts from the program's defaults and replaces only what a test has to control; a case
  // changes further fields on the returned copy. The write_error hook holds a pointer to the
  // fixture, so the options must not be used after the test has ended.
  StartupOptions options(BuildEnvironment environment = BuildEnvironment::Sandbox) {
    StartupOptions o = default_startup_options({});
    o.environment = environment;
    o.make_context = [] { return Result<platform::Context>(manifest::make_context()); };
    // Fixed to off, so the machine's own settings cannot switch performance mode on; the case that
    // needs it sets its own function.
    o.perf_enabled = [] { return false; };
    // The line arrives as a view, so it is stored as a string of its own that stays readable after
    // the call.
    o.write_error = [this](std::string_view line) { errors.emplace_back(line); };
    return o;
  }

  // Collects the lines of every start in the test, so a test that starts more than once has to
  // clear it in between.
  std::vector<std::string> errors;

 private:
  // Declared before environment_, so it is destroyed after it: no variable is still overridden
  // when the folder goes.
  testing::TempFolder home_{"dicewick-startup"};
  // A deque adds elements at its end without moving the ones it has, so EnvVar need not be movable
  // as it would in a vector.
  std::deque<testing::EnvVar> environment_;
};

TEST_F(StartupTest, ServicesAndHandlersInOrderUpdaterOnlyInProduction) {
  struct Case {
    BuildEnvironment environment;
    // Compared as a whole list, so a service in the wrong place fails just as a missing or an
    // extra one does.
    std::vector<std::string> registrations;
  };
  const Case cases[] = {
      {BuildEnvironment::Production,
       {"single-instance", "global-shortcut", "clipboard", "opener", "updater", "window-events", "commands", "setup"}},
      {BuildEnvironment::Sandbox,
       {"single-instance", "global-shortcut", "clipboard", "opener", "window-events", "commands", "setup"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(environment_name(c.environment));
    FakeFrameworkBuilder builder;
    // Without the click on quit nothing in the test would ask the running application to end.
    builder.during_run = [](FakeApplication& app) { app.fake_desktop().fake_tray().click_menu("quit"); };
    EXPECT_EQ(run_startup(builder, options(c.environment)), 0);
    EXPECT_EQ(builder.registrations, c.registrations);
    if (c.environment == BuildEnvironment::Production) {
      // The expected key is read from the same configuration that start-up uses, so changing the
      // key needs no change here.
      auto config = updates::load_updater_config();
      ASSERT_TRUE(config);
      EXPECT_EQ(builder.updater_key, config.value().pubkey);
    } else {
      EXPECT_FALSE(builder.updater_key);
    }
  }
}

TEST_F(StartupTest, EveryStateIsThereWithItsInitialValueForTheFirstCommand) {
  std::vector<std::string> order;
  bool initial_values = false;
  auto o = options();
  // The program's own commands are replaced by a single probe, which runs inside the started
  // application and can therefore look at its states. It copies what it finds into locals of the
  // test, and these are checked after the run.
  o.make_commands = [&] {
    CommandTable table;
    table.add("probe", channel::Runs::Main, [&](App& app, platform::Call& call) {
      order = app.states.registration_order();
      auto& popover = app.states.get<shell::popover::PopoverState>();
      auto& picker = app.states.get<shell::picker::PickerState>();
      auto& shortcut = app.states.get<shell::shortcut::ShortcutState>();
      auto& favorites = app.states.get<shell::favorite_shortcuts::FavoriteShortcuts>();
      auto& pending = app.states.get<shell::pending::PendingRolls>();
      auto& links = app.states.get<links::Links>();
      auto& lock = app.states.get<persist::PersistLock>();
      auto& recovered = app.states.get<persist::StartupRecovered>();
      auto& sharing = app.states.get<share::Sharing>().core().state;
      // Succeeds only if start-up has left the lock free. It is given back at once, so that the
      // rest of the run can take it.
      const bool unlocked = lock.mutex.try_lock();
      if (unlocked) lock.mutex.unlock();
      initial_values = !popover.anchor && !popover.hidden_at && !popover.shown_at && !popover.placement &&
                       popover.requested_width == 414.0 && popover.requested_height == 480.0 &&
                       popover.press == shell::popover::TrayPress::None && !picker.record && picker.generation == 0 &&
                       // the setup step has registered the default main shortcut by now
                       shortcut.kind == shell::shortcut::ShortcutKind::Registered &&
                       shortcut.requested == "Alt+Shift+D" && shortcut.registered == "Alt+Shift+D" &&
                       favorites.registered.empty() && !pending.slot &&
                       links.favorites.size() == 3 /* the first-run favourites */ && !links.last_roll_link_at &&
                       !links.last_open_at && !links.queued && !links.last_error && links.allow_links && unlocked &&
                       recovered.files.empty() && !sharing.on && !sharing.stopped && sharing.generation == 0 &&
                       sharing.name.empty() && sharing.queue.empty();
      channel::respond(call, platform::Answer::null());
    });
    return table;
  };
  FakeFrameworkBuilder builder;
  builder.during_run = [](FakeApplication& app) {
    EXPECT_EQ(app.call("probe")->kind, platform::Answer::Kind::Null);
    // The trailing space makes this another name. The answer repeats the name as it came, which is
    // why two spaces stand before "not found".
    auto unknown = app.call("probe ");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->body, "Command probe  not found");
    app.fake_desktop().fake_tray().click_menu("quit");
  };
  EXPECT_EQ(run_startup(builder, o), 0);
  // The whole order is compared, so a state that is added, dropped or moved has to be changed here
  // too.
  EXPECT_EQ(order, (std::vector<std::string>{"PopoverState", "PickerState", "ShortcutState", "FavoriteShortcuts",
                                             "PendingRolls", "Links", "PersistLock", "StartupRecovered",
                                             // registered by the setup step
                                             "Sharing", "UpdateState"}));
  EXPECT_TRUE(initial_values);
}

// One start with a single thing broken. arrange gets fresh options and a fresh builder just before
// the start, while built and setup_ran tell how far that start must have come.
struct ExitCase {
  const char* name;
  std::function<void(StartupOptions&, FakeFrameworkBuilder&)> arrange;
  // 0 for a normal end, 101 when the application context cannot be made, 1 for the other failures
  // in the table.
  int code;
  std::string error;  // the start of the line on standard error; empty: none
  bool built;         // the framework was asked to build
  // Can be true together with a failing code: the tray and early-show cases fail while setup is
  // already under way.
  bool setup_ran;
};

TEST_F(StartupTest, ExitCodesAndNoStoredFileAfterAFailedStart) {
  const ExitCase cases[] = {
      {"quit from the tray menu",
       [](StartupOptions&, FakeFrameworkBuilder& b) {
         // The one case that succeeds. It leaves first-run files behind, which the loop has to
         // remove before the failing cases look for an empty home.
         b.during_run = [](FakeApplication& app) { app.fake_desktop().fake_tray().click_menu("quit"); };
       },
       0, "", true, true},
      {"updater configuration does not read",
       [](StartupOptions& o, FakeFrameworkBuilder&) { o.updater_config_text = R"({"endpoint":"https://a/"})"; }, 1,
       "the compiled updater configuration is valid: ", false, false},
      {"context thread cannot start",
       [](StartupOptions& o, FakeFrameworkBuilder&) {
         // Returns false without calling the function it was given, as when no thread could be
         // started, so the context is never made.
         o.run_on_context_thread = [](const std::function<void()>&) { return false; };
       },
       1, "unable to create thread with 8MiB stack", false, false},
      {"context fails",
       [](StartupOptions& o, FakeFrameworkBuilder&) {
         o.make_context = [] { return Result<platform::Context>(make_error("no assets")); };
       },
       101, "failed to create the application context: no assets", false, false},
      {"application cannot be built",
       [](StartupOptions&, FakeFrameworkBuilder& b) { b.build_failure = "cannot open the display"; }, 1,
       "cannot open the display", true, false},
      {"tray menu fails",
       [](StartupOptions&, FakeFrameworkBuilder& b) { b.desktop.fake_tray().menu_failure = "no menu"; }, 1, "", true,
       true},
      {"tray icon fails",
       [](StartupOptions&, FakeFrameworkBuilder& b) { b.desktop.fake_tray().icon_failure = "no tray"; }, 1, "", true,
       true},
      {"early show fails in performance mode",
       [](StartupOptions& o, FakeFrameworkBuilder& b) {
         // options() switches performance mode off, so the case has to switch it on to reach the
         // early show that it lets fail.
         o.perf_enabled = [] { return true; };
         b.desktop.popover().fail(platform::fake::WindowOp::Show, "cannot show");
       },
       1, "", true, true},

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines and files of the previous case would otherwise count against this one, since both live
    // in the fixture and not in the loop.
    errors.clear();
    empty_home();
    FakeFrameworkBuilder builder;
    // Production, because only there does the updater take part in the start.
    auto o = options(BuildEnvironment::Production);
    c.arrange(o, builder);
    EXPECT_EQ(run_startup(builder, o), c.code);
    // An empty text demands silence, even with a failing code: the tray cases end with 1 and write
    // nothing.
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      // Only the beginning is compared. For the updater configuration the line goes on after "is
      // valid: " with the reader's own message, which may change freely.
      EXPECT_EQ(errors.front().substr(0, c.error.size()), c.error);
    }
    EXPECT_EQ(builder.builds, c.built ? 1 : 0);
    EXPECT_EQ(builder.setup_ran, c.setup_ran);
    if (c.code != 0) {
      // Once setup has run, a tray icon may already have been made before the step that failed, so
      // only starts that never reached setup are held to having none.
      if (!c.setup_ran) {
        EXPECT_TRUE(builder.desktop.fake_tray().icons.empty());
      }
      EXPECT_FALSE(builder.desktop.popover().visible);
      EXPECT_TRUE(home_is_empty()) << "a failed start wrote into the user's folders";
    }
  }
}

TEST_F(StartupTest, QuitEndsTheLoopWithTheExitEventLast) {
  FakeFrameworkBuilder builder;
  builder.during_run = [](FakeApplication& app) { app.fake_desktop().fake_tray().click_menu("quit"); };
  EXPECT_EQ(run_startup(builder, options()), 0);
  EXPECT_EQ(builder.run_events,
            (std::vector<platform::RunEvent>{platform::RunEvent::ExitRequested, platform::RunEvent::Exit}));
  // One click leads to one request; a second would mean that quitting asks the loop to end twice.
  EXPECT_EQ(builder.desktop.fake_loop().exit_requests(), 1);
}

// A command's answer, from whichever thread gives it.
class Answered {
 public:
  // The responder keeps a pointer to this object, so the object has to outlive every thread that
  // may still answer.
  std::shared_ptr<platform::Responder> responder() {
    return std::make_shared<platform::Responder>([this](platform::Answer answer) {
      std::lock_guard lock(mutex_);
      answer_ = std::move(answer);
    });
  }
  // Hands out a copy made under the lock, so the caller can read it while another thread may be
  // answering. Empty until an answer has come.
  std::optional<platform::Answer> answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<platform::Answer> answer_;
};

struct BackgroundCase {
  const char* name;
  bool sharing_on;  // Share switched on first
  const char* command;
  Json args;
  bool checks_for_updates;  // the call under way is the updater's, not a post
  // The body as JSON text, so a plain string keeps its quotes.
  std::string answer;
};

// Quit while a command's network call is under way: the fakes hold the call
// until they are shut down. Start-up may tear down the application only once
// the network has been shut down and the command has given its answer; a
// guard lets the fakes go after a long while, so that a teardown that never
// shuts them down fails instead of hanging.
TEST_F(StartupTest, QuitEndsTheNetworkAndTheBackgroundCommandsBeforeTearingDown) {
  const Json roll = Json::parse(R"({"label":"Attack","expression":"1d20","mode":"normal","values":[12]})");
  const BackgroundCase cases[] = {
      {"a test post", false, "send_discord_test", Json::object(), false, R"("failed")"},
      {"a shared roll's post", true, "share_roll", Json{{"roll", roll}}, false, R"("failed")"},
      {"an update check", false, "check_for_update", Json::object(), true, R"({"kind":"failed"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    empty_home();
    FakeFrameworkBuilder builder;
    updates::fake::FakeUpdater updater;
    // Both fakes are set to hold before the start, so the call cannot finish in the time between
    // its beginning and the click on quit.
    updater.hold_check = true;
    builder.desktop.set_updater(&updater);
    auto& https = builder.desktop.fake_https();
    https.hold();
    // Declared outside during_run, because the command may answer, and the pool thread may run,
    // after that function has returned.
    Answered answered;
    std::thread pool;
    builder.during_run = [&](FakeApplication& app) {
      // The keyring commands run on the pool: run them through before the one under test.
      const auto settled = [&app](const char* name, Json args) {
        // The responder points at this local object, so the pool and then the loop are worked off
        // before it goes out of scope.
        Answered settled_answer;
        platform::Call call;
        call.name = name;
        call.args = std::move(args);
        call.window_label = "popover";
        call.responder = settled_answer.responder();
        app.dispatch(std::move(call));
        auto& loop = app.fake_desktop().fake_loop();
        loop.run_pool();
        loop.drain();
        return settled_answer.answer();
      };
      const Json link = {{"link", "https://discord.com/api/webhooks/7/quit-token"}};
      const auto saved = settled("save_discord_webhook", link);
      ASSERT_TRUE(saved);
      ASSERT_EQ(saved->kind, platform::Answer::Kind::Null);
      if (c.sharing_on) {
        const auto on = settled("set_sharing", {{"on", true}});
        ASSERT_TRUE(on);
        ASSERT_EQ(on->body, "true");
      }
      platform::Call call;
      call.name = c.command;
      call.args = c.args;
      call.window_label = "popover";
      call.responder = answered.responder();
      ASSERT_TRUE(app.dispatch(std::move(call)));
      auto& loop = app.fake_desktop().fake_loop();
      // The held call blocks whichever thread runs it, so the pool gets a thread of its own and
      // this one stays free to click quit.
      pool = std::thread([&loop] { loop.run_pool_on_threads(); });
      // Quit may come only once the call has really begun; clicked earlier, it would find no
      // network call to end.
      if (c.checks_for_updates) {
        updater.wait_for_checks(1);
      } else {
        ASSERT_TRUE(https.wait_posts(1));
      }
      app.fake_desktop().fake_tray().click_menu("quit");
    };
    std::promise<void> returned;
    std::thread guard([&, done = returned.get_future()] {
      // Ready means that run_startup has returned, and the guard leaves without touching the
      // fakes. Otherwise it lets the held calls go after 20 seconds, and the check for a shut-down
      // network then reports the failure.
      if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
      https.release();
      updater.release_check();
    });

    EXPECT_EQ(run_startup(builder, options(BuildEnvironment::Production)), 0);
    // Taken before the fakes are released below. A command that answers only because of that
    // release must still count as unanswered at teardown.
    const auto at_teardown = answered.answer();
    const bool network_shut_down = https.was_shut_down() && updater.shut_down_calls == 1;
    // Set before the join, or the guard would sleep out its 20 seconds.
    returned.set_value();
    guard.join();
    // If start-up never shut the fakes down, the pool thread may still hang in its call; releasing
    // both lets the join below return.
    https.release();
    updater.release_check();
    // The pool has no thread if an assertion ended during_run early, and joining such an object
    // would throw.
    if (pool.joinable()) pool.join();

    EXPECT_TRUE(network_shut_down);
    EXPECT_TRUE(at_teardown) << "the command still ran when start-up tore down what it uses";
    if (at_teardown) {
      EXPECT_EQ(at_teardown->body, c.answer);
    }
  }
}

TEST_F(StartupTest, SecondStartHandsOverAndEndsWithZeroBeforeSetup) {
  // Shared by both builders, which is how the second start finds the first one running.
  FakeSession session;
  FakeFrameworkBuilder first(session);
  FakeFrameworkBuilder second(session);
  second.args = {"/usr/bin/dicewick", "roll", "2d6"};
  second.working_folder = "/home/user/games";
  // Keeps this value if the second start never returns a code, so the check for 0 cannot pass by
  // accident.
  int second_code = -2;
  first.during_run = [&](FakeApplication& app) {
    // Runs inside the first application's run, so the first instance is certain to be up when the
    // second starts.
    second_code = run_startup(second, options());
    // Works off what the handover has put on the first instance's loop before quit ends it.
    app.fake_desktop().fake_loop().drain();
    app.fake_desktop().fake_tray().click_menu("quit");
  };
  EXPECT_EQ(run_startup(first, options()), 0);
  EXPECT_EQ(second_code, 0);
  EXPECT_FALSE(second.setup_ran);
  EXPECT_TRUE(second.desktop.fake_tray().icons.empty()) << "a second start makes no tray icon";
  EXPECT_EQ(first.desktop.fake_tray().icons.size(), 1u);
  ASSERT_EQ(first.second_starts.size(), 1u);
  EXPECT_EQ(first.second_starts[0].first, second.args);
  EXPECT_EQ(first.second_starts[0].second, "/home/user/games");
  EXPECT_TRUE(first.desktop.popover().visible) << "the running instance answers a second start";
}

TEST(LargeStackThreadTest, RunsOnAThreadWithTheAskedStackAndJoinsIt) {
  std::size_t stack = 0;
  bool other_thread = false;
  const auto caller = ::pthread_self();
  // The function writes to locals of this test without a lock. That is sound only because
  // run_on_large_stack joins its thread before it returns.
  EXPECT_TRUE(run_on_large_stack([&] {
    other_thread = !::pthread_equal(caller, ::pthread_self());
    pthread_attr_t attributes;
    // If the attributes cannot be read, stack stays 0 and the size check below fails.
    if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
      ::pthread_attr_getstacksize(&attributes, &stack);
      ::pthread_attr_destroy(&attributes);
    }
  }));
  EXPECT_TRUE(other_thread);
  // At least, not exactly: the system may round a stack size up.
  EXPECT_GE(stack, kContextStackBytes);

  int ran = 0;
  // One byte is less than the smallest stack pthreads accept, so the call reports false. The count
  // below shows that the work is then skipped and not run on the caller's thread instead.
  EXPECT_FALSE(run_on_large_stack([&ran] { ++ran; }, 1)) << "a stack below the minimum cannot be set";
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace dicewick::app
