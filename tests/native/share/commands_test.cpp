// The sharing commands as the page calls them: through the channel's reader
// and the program's command table, on the in-memory desktop, with the real
// poster and worker over a scripted HTTPS client.
#include "share/commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include "app/commands.hpp"
#include "app/managed_states.hpp"
#include "platform/channel_request.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "share/sharing.hpp"
#include "share/start.hpp"
#include "share/webhook_link.hpp"
#include "support/env_var.hpp"
#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace dicewick::share {
namespace {

using namespace std::chrono_literals;
using platform::Answer;

// Kept apart from the link so that answer_of can search every answer for the secret part alone.
const std::string kToken = "cmd-token_123";
const std::string kLink = "https://discord.com/api/webhooks/99/" + kToken;

// Runs commands against a fake desktop with a data folder of its own. A test calls start() first
// and then call(), which dispatches, runs the pooled task and waits for the answer.
class ShareCommands : public ::testing::Test {
 protected:
  // The data folder variable is set while the members are built, before the states are installed
  // in the body.
  ShareCommands() : xdg_("XDG_DATA_HOME", (root_ / "data").string()) {
    app::install_states(app_.states, app::managed_states());
  }
  // Not part of the constructor, so that a test can write a settings file before sharing starts.
  void start() { start_sharing(app_, secret_service_name(false)); }

  // One call as the page's channel delivers it, dispatched on this thread;
  // the answer comes later when the command runs as a task.
  std::future<Answer> dispatch(const std::string& name, const std::string& body = "{}") {
    auto read = platform::read_call("/" + name, {{"content-type", "application/json"}}, body);
    EXPECT_TRUE(read.ok());
    platform::Call call = std::move(read).value();
    auto answered = std::make_shared<std::promise<Answer>>();
    auto future = answered->get_future();
    // The responder shares ownership of the promise because a std::function must be copyable and a
    // promise is not. A second answer to the same call would make set_value throw.
    call.responder = std::make_shared<platform::Responder>([answered](Answer a) { answered->set_value(std::move(a)); });
    EXPECT_TRUE(runtime::dispatch_command(app_, table_, std::move(call)));
    return future;
  }
  static Answer answer_of(std::future<Answer>& future) {
    // A missing answer becomes an error with a text no command uses, so the caller's comparison
    // fails instead of the test hanging.
    if (future.wait_for(5s) != std::future_status::ready) return Answer::error("<no answer>");
    Answer answer = future.get();
    // Every answer read through this helper is checked for the token, also in tests about
    // something else.
    EXPECT_EQ(answer.body.find(kToken), std::string::npos) << "an answer holds the link";
    return answer;
  }
  // One call, its task run at once; waits for the answer.
  Answer call(const std::string& name, const std::string& body = "{}") {
    auto future = dispatch(name, body);
    // A pooled command does not run before this. Without it the wait below would end in "<no
    // answer>".
    desktop_.fake_loop().run_pool();
    return answer_of(future);
  }
  std::string settings_file() const { return testing::read_file(folder_ / "settings.json"); }

  // The order of these members matters: xdg_ and folder_ are built from root_, and app_ refers to
  // desktop_. Destruction runs the other way, so the app goes before the desktop it uses.
  testing::TempFolder root_{"dicewick-share"};
  testing::EnvVar xdg_;
  std::filesystem::path folder_ = root_ / "data" / "app.dicewick.desktop";
  platform::fake::FakeDesktop desktop_;
  App app_{desktop_, {}};
  const CommandTable table_ = app::build_command_table();
};

TEST_F(ShareCommands, FromSavingALinkToAPostedRoll) {
  start();
  EXPECT_EQ(desktop_.secret_service, "app.dicewick.desktop");
  EXPECT_EQ(call("discord_status").body, R"({"saved":false,"sharing":false,"name":""})");
  // The answer is the state that results, not the one asked for: without a saved link sharing
  // stays off.
  EXPECT_EQ(call("set_sharing", R"({"on":true})").body, "false");
  EXPECT_EQ(call("save_discord_webhook", R"({"link":"https://example.com/api/webhooks/1/x"})").body, "invalid");
  // The blank and the newline around the link are accepted, and the check below shows that they
  // are not stored.
  EXPECT_EQ(call("save_discord_webhook", Json{{"link", " " + kLink + "\n"}}.dump()).kind, Answer::Kind::Null);
  EXPECT_EQ(desktop_.fake_secrets().stored(kWebhookKey), kLink);
  EXPECT_EQ(call("set_sharing", R"({"on":true})").body, "true");
  EXPECT_EQ(call("discord_status").body, R"({"saved":true,"sharing":true,"name":""})");

  // The scripted answer has to be in place before the call that sends the request.
  desktop_.fake_https().answer(platform::HttpsAnswer{204, {}});
  const std::string roll = R"({"roll":{"label":"Attack","expression":"1d20+5","mode":"normal","values":[12]}})";
  EXPECT_EQ(call("share_roll", roll).body, R"("posted")");
  const auto sent = desktop_.fake_https().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, kLink);
  EXPECT_EQ(Json::parse(sent[0].body)["content"], "Attack (1d20+5): 17  [12] + 5");

  // A roll the page could not have made, and a roll with a key given twice.
  EXPECT_EQ(call("share_roll", R"({"roll":{"label":"","expression":"1d6","mode":"normal","values":[7]}})").body,
            R"("failed")");
  // Of the two lists, 7 is impossible on a d6 but 6 is valid. A reader that kept the last one
  // would post this roll, so the repeated key itself must be the error.
  const Answer repeated =
      call("share_roll", R"({"roll":{"label":"","expression":"1d6","mode":"normal","values":[7],"values":[6]}})");
  EXPECT_EQ(repeated.kind, Answer::Kind::Error);
  EXPECT_NE(repeated.body.find("duplicate field `values`"), std::string::npos) << repeated.body;
  // A roll may also come as an array of its fields in order. This one lacks the fourth, the
  // values.
  EXPECT_EQ(call("share_roll", R"({"roll":["","1d6","normal"]})").kind, Answer::Kind::Error);
  EXPECT_EQ(call("share_roll", "{}").body, "command share_roll missing required key roll");
  // Still only the first post: none of the refused rolls reached the network.
  EXPECT_EQ(desktop_.fake_https().requests().size(), 1u);

  // Discord forgets the webhook: gone, and sharing is off.
  desktop_.fake_https().answer(platform::HttpsAnswer{404, {}});
  EXPECT_EQ(call("share_roll", roll).body, R"("gone")");
  // No answer is scripted for this one; sharing was switched off by the 404 before it.
  EXPECT_EQ(call("share_roll", roll).body, R"("off")");
  EXPECT_EQ(call("remove_discord_webhook").kind, Answer::Kind::Null);
  // Removing a link that is no longer there succeeds as well.
  EXPECT_EQ(call("remove_discord_webhook").kind, Answer::Kind::Null);
  EXPECT_EQ(call("discord_status").body, R"({"saved":false,"sharing":false,"name":""})");
}

TEST(SecretServiceName, SandboxBuildsKeepTheirOwn) {
  EXPECT_EQ(secret_service_name(false), "app.dicewick.desktop");
  EXPECT_EQ(secret_service_name(true), "app.dicewick.desktop.sandbox");
}

TEST_F(ShareCommands, TheTestMessage) {
  start();
  EXPECT_EQ(call("send_discord_test").body, R"("no_webhook")");
  // Sharing is never switched on in this test, so the test message needs only a saved link.
  ASSERT_EQ(call("save_discord_webhook", Json{{"link", kLink}}.dump()).kind, Answer::Kind::Null);
  desktop_.fake_https().answer(platform::HttpsAnswer{204, {}});
  EXPECT_EQ(call("send_discord_test").body, R"("sent")");
  EXPECT_EQ(Json::parse(desktop_.fake_https().requests().at(0).body)["content"],
            "Dicewick is connected. Rolls appear here while Share is on.");
  desktop_.fake_https().answer(platform::HttpsAnswer{429, {{"retry-after", "30"}}});
  EXPECT_EQ(call("send_discord_test").body, R"("too_soon")");
  // The first "too_soon" comes from the 429, this one from the pause it started. No request is
  // sent, which is why the count below stays at 2.
  EXPECT_EQ(call("send_discord_test").body, R"("too_soon")");
  EXPECT_EQ(desktop_.fake_https().requests().size(), 2u);
}

TEST_F(ShareCommands, TheDisplayNameIsStoredThenUsed) {
  testing::write_file(folder_ / "settings.json",
                      R"({"schemaVersion":2,"shortcut":"Alt+Shift+D","seeded":true,"threeD":null,)"
                      R"("discordName":"  Ann\u200b  "})");
  start();
  EXPECT_EQ(call("discord_status").body, R"({"saved":false,"sharing":false,"name":"Ann"})");
  // The answer is the cleaned name as a JSON string, so the page can show what was really stored.
  EXPECT_EQ(call("save_discord_name", Json{{"name", "  " + std::string(32, 'b') + "  "}}.dump()).body,
            "\"" + std::string(32, 'b') + "\"");
  EXPECT_EQ(Json::parse(settings_file())["discordName"], std::string(32, 'b'));
  EXPECT_EQ(call("save_discord_name", Json{{"name", std::string(33, 'b')}}.dump()).body, "invalid");
  // A blank name clears the stored one: the key leaves the file instead of holding an empty text.
  EXPECT_EQ(call("save_discord_name", R"({"name":"   "})").body, R"("")");
  EXPECT_FALSE(Json::parse(settings_file()).contains("discordName"));
  EXPECT_EQ(call("discord_status").body, R"({"saved":false,"sharing":false,"name":""})");
}

TEST_F(ShareCommands, ANameThatCannotBeStoredIsNotTaken) {
  start();
  // A file where the data folder should be: nothing can be written.
  testing::write_file(root_ / "data" / "app.dicewick.desktop", "not a folder");
  EXPECT_EQ(call("save_discord_name", R"({"name":"Ann"})").body, "store_failed");
  // The name in memory must not change when writing fails, or the page would show a name that is
  // lost at the next start.
  EXPECT_EQ(call("discord_status").body, R"({"saved":false,"sharing":false,"name":""})");
}

TEST_F(ShareCommands, AFailingKeyringIsStoreFailedAndCountsAsNoLink) {
  start();
  // Set after start(), so each command below meets the failure by itself.
  desktop_.fake_secrets().failing = true;
  EXPECT_EQ(call("save_discord_webhook", Json{{"link", kLink}}.dump()).body, "store_failed");
  EXPECT_EQ(call("remove_discord_webhook").body, "store_failed");
  // A keyring that cannot be read is reported as no saved link, not as an error.
  EXPECT_EQ(call("discord_status").body, R"({"saved":false,"sharing":false,"name":""})");
  EXPECT_EQ(call("send_discord_test").body, R"("no_webhook")");
}

// A keyring that stopped answering holds only the pool: each command that
// asks it comes back from the dispatch at once, none waits for another, and
// a keyring that then gives up answers as a failing one.
TEST_F(ShareCommands, AKeyringThatDoesNotAnswerNeverHoldsTheCaller) {
  start();
  // Each command with the answer expected once the keyring has given up. Reading commands treat
  // that as no link, while saving and removing report it.
  const std::pair<std::string, std::string> calls[] = {
      {"discord_status", R"({"saved":false,"sharing":false,"name":""})"},
      {"save_discord_webhook", "store_failed"},
      {"remove_discord_webhook", "store_failed"},
      {"set_sharing", "false"},
      {"send_discord_test", R"("no_webhook")"},
  };
  // Only the commands that need arguments are listed; the others are sent "{}".
  const std::map<std::string, std::string> bodies = {{"save_discord_webhook", Json{{"link", kLink}}.dump()},
                                                     {"set_sharing", R"({"on":true})"}};
  auto& store = desktop_.fake_secrets();
  // The outer future is ready when dispatch returns, the inner one when the command answers.
  // Keeping them apart shows that the caller is free while the answer is still pending.
  std::vector<std::future<std::future<Answer>>> dispatched;
  // The destructor of a future from std::async waits for its thread. This guard is declared after
  // `dispatched` and so destroyed first, which opens the gate and lets a failed ASSERT leave the
  // test without hanging.
  struct Released {
    platform::fake::Gate& gate;
    ~Released() { gate.release(); }  // before the dispatches are waited for
  } released{store.gate};
  store.gate.hold();
  for (const auto& [name, expected] : calls) {
    const std::string body = bodies.count(name) != 0 ? bodies.at(name) : "{}";
    // The name and body are copied into the lambda, because both belong to this round of the loop
    // and the thread may outlast it after a failed wait.
    dispatched.push_back(std::async(std::launch::async, [this, name = name, body] { return dispatch(name, body); }));
    ASSERT_EQ(dispatched.back().wait_for(5s), std::future_status::ready) << name << " waited in the store";
  }
  // No command has reached the store yet, since the pool has not been run.
  EXPECT_EQ(store.gate.passed(), 0);
  std::vector<std::future<Answer>> answers;
  for (auto& each : dispatched) answers.push_back(each.get());

  // Runs on a thread of its own because the tasks will block at the gate and this thread has to
  // release it.
  std::thread pool([&] { desktop_.fake_loop().run_pool_on_threads(); });
  // The gate is still held, so all five commands must be inside the store at once; if one waited
  // for another, the count would not be reached. A failure here does not end the test, because
  // leaving with `pool` unjoined would terminate the program.
  EXPECT_TRUE(store.gate.wait_passed(static_cast<int>(std::size(calls))));
  // Set before the release, so that every waiting command sees the failure when it goes on.
  store.failing = true;
  store.gate.release();
  pool.join();
  for (std::size_t i = 0; i < std::size(calls); ++i)
    EXPECT_EQ(answer_of(answers[i]).body, calls[i].second) << calls[i].first;
}

TEST_F(ShareCommands, TheExitEventStopsTheWorker) {
  start();
  ASSERT_EQ(call("save_discord_webhook", Json{{"link", kLink}}.dump()).kind, Answer::Kind::Null);
  ASSERT_EQ(call("set_sharing", R"({"on":true})").body, "true");
  stop_sharing_worker(app_);
  // This is the array form of a valid roll without dice. It is answered "off" although sharing was
  // on before the worker stopped.
  EXPECT_EQ(call("share_roll", R"({"roll":["","5","normal",[]]})").body, R"("off")");
  // The link is still saved, but sharing cannot be switched on again once the worker has stopped.
  EXPECT_EQ(call("set_sharing", R"({"on":true})").body, "false");
}

}  // namespace
}  // namespace dicewick::share
