// Posting through the real HTTPS client to a local HTTPS server.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>

#include "platform/posix/routed_https_client.hpp"
#include "share/webhook_poster.hpp"
#include "support/local_https_server.hpp"

namespace dicewick::share {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpsServer;
using testing::ScriptedReply;
using testing::TestCertificates;

const std::string kLink = "https://discord.com/api/webhooks/42/tok-EN_x";

// Gives each test a local server and clients whose connections are led to it, although the link
// names the public host. Replies are scripted on the server, and classify_response turns what the
// poster returns into the outcome that is compared.
class HttpsPosting : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running against a server that is not there.
  void SetUp() override { ASSERT_TRUE(server_.running()) << "the local HTTPS server did not start"; }

  std::shared_ptr<platform::posix::RoutedHttpsClient> client(
      platform::posix::Resolver resolver = platform::posix::loopback_resolver) {
    return std::make_shared<platform::posix::RoutedHttpsClient>(
        platform::posix::LocalRoute{server_.port(), certificates_->ca_file}, platform::HttpsLimits{}, resolver);
  }
  // Each reply gets a new client and poster, so nothing from one case can affect the next.
  PostOutcome post_with(ScriptedReply reply) {
    server_.script({std::move(reply)});
    HttpWebhookPoster poster(client());
    return classify_response(poster.post(kLink, {"hello", 4}));
  }

  // Must stay above server_, which is built from these certificates. Clients trust the same set
  // through its ca_file.
  std::shared_ptr<TestCertificates> certificates_ = TestCertificates::make();
  LocalHttpsServer server_{certificates_};
};

TEST_F(HttpsPosting, SendsExactlyTheRequest) {
  HttpWebhookPoster poster(client());
  // The quotes need escaping in JSON and the accented letter takes two bytes, so a wrong escape or
  // a length counted in characters would show.
  const WebhookMessage message{"Ann rolled \xC3\xA9 \"1d20\": 17", 4};
  EXPECT_EQ(classify_response(poster.post(kLink, message)).kind, PostKind::Posted);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto request = testing::parse_request(requests[0]);
  EXPECT_EQ(request.request_line, "POST /api/webhooks/42/tok-EN_x HTTP/1.1");
  // The expected body comes from the same function the rest of the program can call, so this test
  // checks that it arrives unchanged, not how it is laid out.
  const std::string body = webhook_body(message);
  EXPECT_EQ(request.body, body);
  std::vector<std::pair<std::string, std::string>> expected{
      {"Host", "discord.com"},
      {"User-Agent", "Dicewick"},
      {"Accept", "*/*"},
      {"Content-Type", "application/json; charset=utf-8"},
      {"Content-Length", std::to_string(body.size())},
  };
  // Compares the whole list, so an added, missing or reordered header fails.
  EXPECT_EQ(request.headers, expected);
  EXPECT_EQ(request.header("expect"), nullptr);
}

TEST_F(HttpsPosting, MapsEachAnswer) {
  struct Case {
    ScriptedReply reply;
    PostOutcome outcome;
  };
  const auto limited = [](std::chrono::nanoseconds pause) { return PostOutcome{PostKind::RateLimited, pause}; };
  const auto retry = [](const char* value) { return ScriptedReply{429, {{"Retry-After", value}}, "{}"}; };
  // The pause is held between 1 and 600 seconds: 0.25 is raised to 1s, 2.5 stays 2500ms and 3600
  // is cut to 600s. A negative number, a date or no header at all gives 5s. 401, 403 and 404 mean
  // that the webhook is gone, while 400, 500 and a redirect are plain failures.
  const Case cases[] = {
      {{204}, {PostKind::Posted}},
      {{200, {}, "{\"id\":\"1\"}"}, {PostKind::Posted}},
      {{400, {}, "{\"message\":\"bad\"}"}, {PostKind::Failed}},
      {{500}, {PostKind::Failed}},
      {{301, {{"Location", "https://discord.com/api/webhooks/42/elsewhere"}}}, {PostKind::Failed}},
      {{401}, {PostKind::Gone}},
      {{403}, {PostKind::Gone}},
      {{404, {}, "{\"message\":\"Unknown Webhook\"}"}, {PostKind::Gone}},
      {retry("0.25"), limited(1s)},
      {retry("2.5"), limited(2500ms)},
      {retry("3600"), limited(600s)},
      {retry("-3"), limited(5s)},
      {retry("Wed, 21 Oct 2026 07:28:00 GMT"), limited(5s)},
      {{429}, limited(5s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.status);
    EXPECT_EQ(post_with(c.reply), c.outcome);
  }
  // The redirect was not followed: one request per case.
  EXPECT_EQ(server_.requests().size(), std::size(cases));
}

TEST_F(HttpsPosting, EveryPostOpensItsOwnConnection) {
  HttpWebhookPoster poster(client());
  // One poster and one client serve all three posts, so a kept-alive connection would show as a
  // count below 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(classify_response(poster.post(kLink, {"x", 4})).kind, PostKind::Posted);
  EXPECT_EQ(server_.connections(), 3u);
}

TEST_F(HttpsPosting, AServerThatNeverAnswersEndsWithinTheLimit) {
  // A silent reply lets the server take the request and then say nothing.
  server_.set_fallback(ScriptedReply{204, {}, "", /*silent=*/true});
  HttpWebhookPoster poster(client());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(classify_response(poster.post(kLink, {"x", 4})).kind, PostKind::Failed);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(server_.requests().size(), 1u);
  // The lower bound shows that the post ended by its time limit and not by an early error; the
  // upper one leaves room for a slow machine.
  EXPECT_GE(took, 4500ms);
  EXPECT_LT(took, 6500ms);
}

TEST_F(HttpsPosting, ANameThatNeverResolvesEndsAfterTheResolveLimit) {
  // Sleeps far longer than the post may take, so the post has to give up while the look-up is
  // still running. It captures nothing, so it can outlast this test's variables.
  const auto never = [](const std::string&) {
    std::this_thread::sleep_for(30s);
    return std::vector<std::string>{"127.0.0.1"};
  };
  HttpWebhookPoster poster(client(never));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(classify_response(poster.post(kLink, {"x", 4})).kind, PostKind::Failed);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 1900ms);
  EXPECT_LT(took, 3000ms);
  // Without an address there is nothing to connect to.
  EXPECT_EQ(server_.connections(), 0u);
}

// Shut down at the end of the program: a post waiting for a server that
// never answers, or for a name that never resolves, ends at once although
// the client's own limits are a minute away; later posts fail without a
// look-up or a connection.
TEST_F(HttpsPosting, ShutDownEndsThePostUnderWayAndEveryLaterOne) {
  server_.set_fallback(ScriptedReply{204, {}, "", /*silent=*/true});
  const platform::HttpsLimits minute{60s, 60s, 60s};
  // The latch and the future are held by value in the resolver, since a look-up may still be
  // running after the post that asked for it has ended.
  auto asked = std::make_shared<std::latch>(1);
  auto never = std::make_shared<std::promise<void>>();
  std::shared_future<void> resolved = never->get_future().share();
  struct Case {
    const char* name;
    platform::posix::Resolver resolver;
    // Blocks until the post has reached the point where it hangs. Otherwise the shut-down could
    // come before the post began, and only the later post would be tested.
    std::function<void()> wait_under_way;
  };
  const Case cases[] = {
      {"a server that never answers", platform::posix::loopback_resolver,
       [&] {
         while (server_.requests().empty()) std::this_thread::sleep_for(5ms);
       }},
      {"a name that never resolves",
       [asked, resolved](const std::string&) {
         // The latch starts at 1 and may be counted down only once. That holds because the post
         // after the shut-down does no look-up.
         asked->count_down();
         resolved.wait();
         return std::vector<std::string>{"127.0.0.1"};
       },
       [&] { asked->wait(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = std::make_shared<platform::posix::RoutedHttpsClient>(
        platform::posix::LocalRoute{server_.port(), certificates_->ca_file}, minute, c.resolver);
    HttpWebhookPoster poster(client);
    auto post = std::async(std::launch::async, [&] { return poster.post(kLink, {"x", 4}); });
    c.wait_under_way();
    // Taken while the first post hangs, so any connection opened by the later post shows as a
    // difference.
    const auto connections = server_.connections();
    client->shut_down();
    // A guard only: the post ends as soon as the client is shut down.
    ASSERT_EQ(post.wait_for(30s), std::future_status::ready) << "the post went on after the shut-down";
    // A post that was shut down has no response at all, unlike one that was answered with an error
    // status.
    EXPECT_FALSE(post.get().has_value());
    EXPECT_FALSE(poster.post(kLink, {"x", 4}).has_value());
    EXPECT_EQ(server_.connections(), connections);
  }
  // Lets the look-up that is still waiting return, so that its thread can end.
  never->set_value();
}

TEST_F(HttpsPosting, RefusesAServerItDoesNotTrustAndPlainHttp) {
  // A second set of certificates, whose authority did not sign the one the server shows.
  auto strangers = TestCertificates::make();
  auto untrusting = std::make_shared<platform::posix::RoutedHttpsClient>(
      platform::posix::LocalRoute{server_.port(), strangers->ca_file});
  EXPECT_FALSE(HttpWebhookPoster(untrusting).post(kLink, {"x", 4}).has_value());
  // This client trusts the server, so the plain http scheme alone is the reason for the refusal.
  EXPECT_FALSE(HttpWebhookPoster(client()).post("http://discord.com/api/webhooks/42/tok", {"x", 4}).has_value());
  // Connections are not counted here: a handshake may begin, but no request may get through.
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace dicewick::share
