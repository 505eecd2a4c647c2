/*
 * Checks the poster's three steps without a network: building the JSON body, reading status and
 * Retry-After from the answer, and classifying the result. Parsing keeps whatever decimal number
 * the header holds; turning it into a sensible pause is left to classify_response. A fake client
 * supplies the answers in order and records the requests.
 */
#include "share/webhook_poster.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fake/fake_https_client.hpp"

namespace dicewick::share {
namespace {

using namespace std::chrono_literals;

TEST(WebhookPoster, ClassifiesAnswers) {
  struct Case {
    std::optional<WebhookResponse> response;
    PostOutcome outcome;
  };
  const auto rate = [](std::chrono::nanoseconds pause) { return PostOutcome{PostKind::RateLimited, pause}; };
  // A 429 pause is kept between 1 s and 600 s, so 0.25 becomes 1 s and 3600 becomes 600 s. A
  // missing, negative, infinite or NaN value gives 5 s instead; -0.0 is not below zero and so
  // becomes 1 s. Fractions round to the nearest nanosecond: 1.0000000006 s is 1000000000.6 ns and
  // gives 1000000001.
  const Case cases[] = {
      {std::nullopt, {PostKind::Failed}},
      {WebhookResponse{204}, {PostKind::Posted}},
      {WebhookResponse{200}, {PostKind::Posted}},
      {WebhookResponse{299}, {PostKind::Posted}},
      {WebhookResponse{100}, {PostKind::Failed}},
      {WebhookResponse{301}, {PostKind::Failed}},
      {WebhookResponse{400}, {PostKind::Failed}},
      {WebhookResponse{500}, {PostKind::Failed}},
      {WebhookResponse{401}, {PostKind::Gone}},
      {WebhookResponse{403}, {PostKind::Gone}},
      {WebhookResponse{404}, {PostKind::Gone}},
      {WebhookResponse{429}, rate(5s)},
      {WebhookResponse{429, 0.25}, rate(1s)},
      {WebhookResponse{429, 0.0}, rate(1s)},
      {WebhookResponse{429, -0.0}, rate(1s)},
      {WebhookResponse{429, 2.5}, rate(2500ms)},
      {WebhookResponse{429, 3600.0}, rate(600s)},
      {WebhookResponse{429, -3.0}, rate(5s)},
      {WebhookResponse{429, HUGE_VAL}, rate(5s)},
      {WebhookResponse{429, std::nan("")}, rate(5s)},
      {WebhookResponse{429, 1.0000000004}, rate(1000000000ns)},
      {WebhookResponse{429, 1.0000000006}, rate(1000000001ns)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response ? std::to_string(c.response->status) : "no answer");
    EXPECT_EQ(classify_response(c.response), c.outcome);
  }
}

TEST(WebhookPoster, ReadsRetryAfterOnlyAsADecimalNumber) {
  EXPECT_EQ(parse_retry_after("0.25"), 0.25);
  EXPECT_EQ(parse_retry_after(" \t2.5 "), 2.5);
  EXPECT_EQ(parse_retry_after("+3"), 3.0);
  EXPECT_EQ(parse_retry_after("-3"), -3.0);
  EXPECT_EQ(parse_retry_after("1e2"), 100.0);
  EXPECT_EQ(parse_retry_after(".5"), 0.5);
  EXPECT_EQ(parse_retry_after("5."), 5.0);
  // Overflow is not refused here. It becomes infinity, which classification then turns into the 5
  // s pause.
  EXPECT_EQ(parse_retry_after("1e999"), HUGE_VAL);
  // strtod alone would accept "inf", "nan" and "0x10", and would stop early at "3s", so the form
  // has to be checked as well. The literal with the no-break space is split because a 3 straight
  // after \xA0 would be read as part of the escape.
  for (const char* refused :
       {"Wed, 21 Oct 2026 07:28:00 GMT", "", " ", "inf", "nan", "0x10", "1e", "e5", "--1", "1 2", "3s",
        "\xC2\xA0"
        "3",
        "3\x01"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(parse_retry_after(refused), std::nullopt);
  }
}

TEST(WebhookPoster, BodyIsExactlyTheMessageObject) {
  // The empty parse list is what keeps the @everyone in the text from notifying anybody, so it
  // must be in the body even though it holds nothing.
  EXPECT_EQ(webhook_body({"Ann rolled \"x\" \\ @everyone\nnext", 4}),
            "{\n"
            "  \"content\": \"Ann rolled \\\"x\\\" \\\\ @everyone\\nnext\",\n"
            "  \"allowed_mentions\": {\n"
            "    \"parse\": []\n"
            "  },\n"
            "  \"flags\": 4\n"
            "}");
}

TEST(WebhookPoster, PostsJsonAndReadsTheFirstRetryAfter) {
  auto client = std::make_shared<platform::fake::FakeHttpsClient>();
  client->answer(platform::HttpsAnswer{429, {{"x-other", "1"}, {"retry-after", "2.5"}, {"retry-after", "9"}}});
  client->answer(std::nullopt);
  HttpWebhookPoster poster(client);
  const auto first = poster.post("https://discord.com/api/webhooks/1/t", {"hi", 4});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->status, 429);
  // The first retry-after wins: 2.5, not the later 9.
  EXPECT_EQ(first->retry_after, 2.5);
  // No answer from the client stays an empty result and is not given a made-up status.
  EXPECT_FALSE(poster.post("https://discord.com/api/webhooks/1/t", {"hi", 4}).has_value());
  const auto sent = client->requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].url, "https://discord.com/api/webhooks/1/t");
  EXPECT_EQ(sent[0].headers, (std::vector<platform::Header>{{"Content-Type", "application/json; charset=utf-8"}}));
  EXPECT_EQ(sent[0].body, webhook_body({"hi", 4}));
}

}  // namespace
}  // namespace dicewick::share
