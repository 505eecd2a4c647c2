// Routing of page calls: exact names, argument texts, answer kinds, and task
// commands that answer later without holding up the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <latch>
#include <set>
#include <thread>

#include "app/commands.hpp"
#include "platform/call_args.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "runtime/commands.hpp"

namespace dicewick::channel {
namespace {

using platform::Answer;
using platform::Call;
using platform::optional_string;
using platform::required_bool;
using platform::required_number;
using platform::required_string;
using platform::Responder;
using platform::fake::FakeDesktop;

// Receives what a call is answered. The count stands beside the answer because a second delivery
// would simply overwrite the first and go unnoticed.
struct Probe {
  std::optional<Answer> answer;
  int deliveries = 0;
};

// The responder refers to the probe, so the probe has to outlive the call, including a task that
// answers later from the pool.
Call make_call(std::string name, Json args, Probe& probe) {
  Call call;
  call.name = std::move(name);
  call.args = std::move(args);
  call.window_label = "popover";
  call.responder = std::make_shared<Responder>([&probe](Answer answer) {
    probe.answer = std::move(answer);
    ++probe.deliveries;
  });
  return call;
}

// Commands shaped like the program's own, each counting its runs.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    // Shows how the handlers treat bad arguments: the reader's message becomes the error answer
    // unchanged, and the handler returns before doing anything else.
    table.add("save_shortcut", Runs::Main, [this](App&, Call& call) {
      ++runs;
      auto shortcut = required_string(call, "shortcut");
      if (!shortcut) return respond(call, Answer::error(shortcut.error().message));
      respond(call, Answer::null());
    });
    table.add("set_picker_open", Runs::Main, [this](App&, Call& call) {
      ++runs;
      auto open = required_bool(call, "open");
      if (!open) return respond(call, Answer::error(open.error().message));
      // An absent kind is no error and comes back as an empty optional, written as "none" below. A
      // kind of the wrong type is still refused.
      auto kind = optional_string(call, "kind");
      if (!kind) return respond(call, Answer::error(kind.error().message));
      respond(call, Answer::json(Json{{"open", open.value()}, {"kind", kind.value().value_or("none")}}));
    });
    table.add("set_popover_size", Runs::Main, [this](App&, Call& call) {
      ++runs;
      auto width = required_number(call, "width");
      if (!width) return respond(call, Answer::error(width.error().message));
      respond(call, Answer::null());
    });
    table.add("load_tray_image", Runs::Main, [this](App&, Call& call) {
      ++runs;
      // Empty bytes are an answer too, and must arrive with the kind Bytes.
      respond(call, Answer::bytes(""));
    });
    table.add("load_sound", Runs::Main, [this](App&, Call& call) {
      ++runs;
      // The length is given because the text contains a zero byte: four letters and three further
      // bytes make 7. Without it the string would end after "RIFF".
      respond(call, Answer::bytes(std::string("RIFF\0\x01\xff", 7)));
    });
    table.add("save_appearance", Runs::Main, [this](App&, Call& call) {
      ++runs;
      // A failed status turns into an error answer that carries its message.
      respond(call, answer_of(Status(make_error("not a color"))));
    });
    // The dispatch has to step in for it: the routing table below expects the error "Command
    // hide_popover gave no answer".
    table.add("hide_popover", Runs::Main, [this](App&, Call&) { ++runs; });  // forgets to answer
    table.add("check_for_update", Runs::Task, [this](App&, Call& call) {
      ++runs;
      respond(call, Answer::json_text(R"({"kind":"not_supported"})"));
    });
  }

  FakeDesktop desktop;
  // Built on the desktop, which is therefore declared first and destroyed last.
  App app{desktop, {}};
  dicewick::CommandTable table;
  // Atomic, because task commands count their runs on pool threads.
  std::atomic<int> runs{0};
};

// One call and its outcome. For a row that is not handled, kind and body are only fillers: the
// loop leaves such a row before it compares them.
struct RouteCase {
  const char* name;
  const char* args;  // JSON text
  bool handled;
  Answer::Kind kind;
  std::string body;
};

TEST_F(DispatchTest, RoutesByExactNameAndAnswersByKind) {
  const RouteCase cases[] = {
      {"save_shortcut", R"({"shortcut":"Ctrl+K"})", true, Answer::Kind::Null, "null"},
      {"Save_shortcut", R"({"shortcut":"Ctrl+K"})", false, Answer::Kind::Null, ""},
      {"save_shortcut ", R"({"shortcut":"Ctrl+K"})", false, Answer::Kind::Null, ""},
      {" save_shortcut", R"({"shortcut":"Ctrl+K"})", false, Answer::Kind::Null, ""},
      {"SAVE_SHORTCUT", R"({"shortcut":"Ctrl+K"})", false, Answer::Kind::Null, ""},
      {"", "{}", false, Answer::Kind::Null, ""},
      {"save_shortcut", "{}", true, Answer::Kind::Error, "command save_shortcut missing required key shortcut"},
      {"save_shortcut", R"({"Shortcut":"Ctrl+K"})", true, Answer::Kind::Error,
       "command save_shortcut missing required key shortcut"},
      {"save_shortcut", R"({"shortcut":5})", true, Answer::Kind::Error,
       "invalid args `shortcut` for command `save_shortcut`: invalid type: integer `5`, expected a string"},
      {"save_shortcut", R"({"shortcut":null})", true, Answer::Kind::Error,
       "invalid args `shortcut` for command `save_shortcut`: invalid type: null, expected a string"},
      {"save_shortcut", R"({"shortcut":"Ctrl+K","extra":[1]})", true, Answer::Kind::Null, "null"},
      {"set_picker_open", R"({"open":true})", true, Answer::Kind::Json, R"({"open":true,"kind":"none"})"},
      {"set_picker_open", R"({"open":false,"kind":"color"})", true, Answer::Kind::Json,
       R"({"open":false,"kind":"color"})"},
      {"set_picker_open", R"({"open":"yes"})", true, Answer::Kind::Error,
       "invalid args `open` for command `set_picker_open`: invalid type: string \"yes\", expected a boolean"},
      {"set_picker_open", R"({"open":true,"kind":3})", true, Answer::Kind::Error,
       "invalid args `kind` for command `set_picker_open`: invalid type: integer `3`, expected a string"},
      {"set_popover_size", R"({"width":"wide"})", true, Answer::Kind::Error,
       "invalid args `width` for command `set_popover_size`: invalid type: string \"wide\", expected f64"},
      {"set_popover_size", R"({"width":414.5})", true, Answer::Kind::Null, "null"},
      {"load_tray_image", "{}", true, Answer::Kind::Bytes, ""},
      {"load_sound", R"({"slot":"natural-twenty"})", true, Answer::Kind::Bytes, std::string("RIFF\0\x01\xff", 7)},
      {"save_appearance", R"({"diceColor":"x","trayColor":"y"})", true, Answer::Kind::Error, "not a color"},
      {"hide_popover", "{}", true, Answer::Kind::Error, "Command hide_popover gave no answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("name '") + c.name + "' args " + c.args);
    Probe probe;
    // The counter goes on over all rows, so each row checks how far it moved and not its value.
    const int before = runs;
    const bool handled = runtime::dispatch_command(app, table, make_call(c.name, Json::parse(c.args), probe));
    EXPECT_EQ(handled, c.handled);
    if (!c.handled) {
      EXPECT_EQ(runs, before) << "nothing runs for an unknown name";
      EXPECT_FALSE(probe.answer) << "the channel answers unknown names, not the dispatch";
      EXPECT_EQ(platform::not_found_text(c.name), std::string("Command ") + c.name + " not found");
      continue;
    }
    EXPECT_EQ(runs, before + 1);
    ASSERT_TRUE(probe.answer);
    EXPECT_EQ(probe.answer->kind, c.kind);
    EXPECT_EQ(probe.answer->body, c.body);
    // Exactly one delivery, also for the command that gave no answer of its own.
    EXPECT_EQ(probe.deliveries, 1);
  }
}

TEST_F(DispatchTest, TaskCommandReturnsAtOnceAndAnswersFromThePool) {
  Probe task;
  ASSERT_TRUE(runtime::dispatch_command(app, table, make_call("check_for_update", Json::object(), task)));
  EXPECT_FALSE(task.answer) << "the task has not run yet";
  // Dispatching has only queued the task; the fake pool runs nothing until the test tells it to.
  EXPECT_EQ(desktop.fake_loop().pending_pool(), 1u);

  // The main thread goes on serving other calls meanwhile.
  Probe main;
  ASSERT_TRUE(runtime::dispatch_command(app, table, make_call("load_tray_image", Json::object(), main)));
  ASSERT_TRUE(main.answer);
  EXPECT_FALSE(task.answer);

  // Returns the number of tasks it ran, and only after they have ended, so the probe can be read
  // without a lock.
  EXPECT_EQ(desktop.fake_loop().run_pool_on_threads(), 1u);
  ASSERT_TRUE(task.answer);
  EXPECT_EQ(task.answer->kind, Answer::Kind::Json);
  EXPECT_EQ(task.answer->body, R"({"kind":"not_supported"})");
}

TEST_F(DispatchTest, TaskCommandsRunSideBySide) {
  // Each of two tasks waits until both are running: this only completes when
  // the pool runs them at the same time.
  std::latch both_running(2);
  table.add("share_roll", Runs::Task, [&both_running](App&, Call& call) {
    both_running.arrive_and_wait();
    respond(call, Answer::json(Json("posted")));
  });
  Probe first, second;
  // Neither dispatch may run the handler itself: the first would then wait on the latch for ever,
  // as the second call would never be made.
  ASSERT_TRUE(runtime::dispatch_command(app, table, make_call("share_roll", Json::object(), first)));
  ASSERT_TRUE(runtime::dispatch_command(app, table, make_call("share_roll", Json::object(), second)));
  EXPECT_FALSE(first.answer);
  EXPECT_FALSE(second.answer);
  desktop.fake_loop().run_pool_on_threads();
  ASSERT_TRUE(first.answer && second.answer);
  // The body is JSON text, so the string carries its quotes.
  EXPECT_EQ(first.answer->body, "\"posted\"");
  EXPECT_EQ(second.answer->body, "\"posted\"");
}

// The end of the program closes the gate: it waits for the task that is
// running, and a task still queued on the pool then never touches the handle.
TEST_F(DispatchTest, ClosingTheGateWaitsForTheRunningTaskAndDropsQueuedOnes) {
  std::latch started(1);
  std::promise<void> finish;
  // The table needs a handler that can be copied, and a plain future cannot be; the shared one
  // can.
  table.add("share_roll", Runs::Task, [&started, finishing = finish.get_future().share()](App&, Call& call) {
    started.count_down();
    finishing.wait();
    respond(call, Answer::json(Json("posted")));
  });
  Probe running, queued;
  ASSERT_TRUE(runtime::dispatch_command(app, table, make_call("share_roll", Json::object(), running)));
  // The task blocks until finish is set, so it runs on a thread of its own and leaves this one
  // free to go on.
  std::thread pool([this] { desktop.fake_loop().run_pool_on_threads(); });
  // Waits until the first task is running. The pool has then already taken its work, and the
  // command dispatched next stays in the queue.
  started.wait();
  ASSERT_TRUE(runtime::dispatch_command(app, table, make_call("check_for_update", Json::object(), queued)));
  bool answered_when_closed = false;
  // close_and_wait blocks while the task runs, and it is this thread that lets the task end, so
  // closing needs another one. The answer is looked at right after the gate has closed.
  std::thread closer([&] {
    app.tasks->close_and_wait();
    answered_when_closed = running.answer.has_value();
  });
  // It does not matter whether the gate begins to close before or after this: in both orders the
  // answer must be there once closing has returned.
  finish.set_value();
  // Both threads are joined before their results are read.
  closer.join();
  pool.join();
  EXPECT_TRUE(answered_when_closed) << "the gate closed while a task still ran";

  const int before = runs;
  // The queued entry is still taken off the pool and counted, but its command does not run: the
  // run counter stays where it was and the call gets no answer.
  EXPECT_EQ(desktop.fake_loop().run_pool(), 1u);
  EXPECT_EQ(runs, before) << "a task queued behind the closed gate ran";
  EXPECT_FALSE(queued.answer);
  EXPECT_EQ(app.tasks->running(), 0u);
}

TEST(ResponderTest, ResolvesOnce) {
  Probe probe;
  Responder responder([&probe](Answer answer) {
    probe.answer = std::move(answer);
    ++probe.deliveries;
  });
  EXPECT_TRUE(responder.resolve(Answer::null()));
  // The result tells whether this call delivered the answer. The late one is dropped and does not
  // replace the first.
  EXPECT_FALSE(responder.resolve(Answer::error("late")));
  EXPECT_EQ(probe.deliveries, 1);
  EXPECT_EQ(probe.answer->kind, Answer::Kind::Null);
}

TEST(CommandTableTest, RepeatedNameKeepsTheFirstEntry) {
  dicewick::CommandTable table;
  int first = 0, second = 0;
  table.add("app_info", Runs::Main, [&first](App&, Call&) { ++first; });
  table.add("app_info", Runs::Task, [&second](App&, Call&) { ++second; });
  EXPECT_EQ(table.size(), 1u);
  // The repeated name is remembered, so that the program's own table can be checked for having
  // none.
  EXPECT_EQ(table.duplicates(), std::vector<std::string>{"app_info"});
  // The two entries differ in where they run, which shows that the first one was kept.
  EXPECT_EQ(table.find("app_info")->runs, Runs::Main);
}

// The program's table holds only the commands the page calls, each
// registered once, and runs exactly the long ones as tasks (those that may
// wait on the network or on the secret store).
TEST(ProgramCommandsTest, OnlyKnownNamesWithTheirPlaceToRun) {
  // The names packed as they are, not one a line.
  // clang-format off
  const std::set<std::string> main_commands = {
      "quit_app", "app_info", "load_state", "save_shortcut", "save_three_d", "save_favorites",
      "save_appearance", "save_sounds", "save_allow_links", "save_last_custom", "save_tray_image",
      "load_tray_image", "remove_tray_image", "save_sound", "load_sound", "remove_sound", "set_popover_size",
      "hide_popover", "set_picker_open", "set_shortcut", "shortcut_status", "check_favorite_shortcut",
      "take_pending_roll", "update_check_due", "restart_for_update", "save_discord_name", "get_diagnostics",
      "perf_mode", "perf_report"};
  const std::set<std::string> task_commands = {
      "check_for_update", "install_update", "discord_status", "save_discord_webhook", "remove_discord_webhook",
      "set_sharing", "send_discord_test", "share_roll"};
  // clang-format on
  ASSERT_EQ(main_commands.size() + task_commands.size(), 37u);

  const dicewick::CommandTable table = app::build_command_table();
  EXPECT_TRUE(table.duplicates().empty());
  // Goes through the table and not through the lists, so a newly added command fails here until it
  // is entered in one of them.
  for (const auto& name : table.names()) {
    SCOPED_TRACE(name);
    const bool is_main = main_commands.count(name) != 0;
    const bool is_task = task_commands.count(name) != 0;
    ASSERT_TRUE(is_main || is_task) << "not one of the page's commands";
    // Works in both directions: a long command on the main thread fails, and so does a short one
    // made a task.
    EXPECT_EQ(table.find(name)->runs, is_task ? Runs::Task : Runs::Main);
  }
}

}  // namespace
}  // namespace dicewick::channel
