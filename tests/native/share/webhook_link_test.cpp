/*
 * Checks which texts are accepted as a Discord webhook link and what is returned for them. The
 * validator trims blanks at both ends, then matches scheme, host, optional version, id and token
 * exactly, and returns the trimmed link or nothing.
 */
#include "share/webhook_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dicewick::share {
namespace {

const std::string kLink = "https://discord.com/api/webhooks/123456789012345678/abcDEF_123-xyz";

struct Case {
  // The name goes into the trace in place of the text, so a failing case does not print its link.
  const char* name;  // links are described, never printed
  std::string text;
  bool accepted;
};

TEST(WebhookLink, AcceptsOnlyDiscordWebhookLinks) {
  const std::string id20(20, '7');
  const std::string token100(100, 'a');
  // Cases come in pairs around a limit: an id of 20 digits passes and one of 21 does not, a token
  // of 100 characters passes and one of 101 does not, v10 passes and v100 does not. The host is
  // compared whole and in lower case, as a prefix match would let discord.com.example through.
  // Space, tab, carriage return, line feed and form feed are trimmed, but a vertical tab is not,
  // so std::isspace would be too generous here.
  const Case cases[] = {
      {"plain", kLink, true},
      {"other host", "https://discordapp.com/api/webhooks/1/t", true},
      {"version v10", "https://discord.com/api/v10/webhooks/1/t", true},
      {"version v9", "https://discord.com/api/v9/webhooks/1/t", true},
      {"version v100", "https://discord.com/api/v100/webhooks/1/t", false},
      {"segment version", "https://discord.com/api/version/webhooks/1/t", false},
      {"segment v", "https://discord.com/api/v/webhooks/1/t", false},
      {"http", "http://discord.com/api/webhooks/1/t", false},
      {"upper-case scheme", "HTTPS://discord.com/api/webhooks/1/t", false},
      {"upper-case host", "https://Discord.com/api/webhooks/1/t", false},
      {"host with port", "https://discord.com:443/api/webhooks/1/t", false},
      {"user information", "https://a@discord.com/api/webhooks/1/t", false},
      {"look-alike host", "https://discord.com.example/api/webhooks/1/t", false},
      {"sub-domain", "https://ptb.discord.com/api/webhooks/1/t", false},
      {"no path", "https://discord.com", false},
      {"no api", "https://discord.com/webhooks/1/t", false},
      {"20-digit id, 100-character token", "https://discord.com/api/webhooks/" + id20 + "/" + token100, true},
      {"21-digit id", "https://discord.com/api/webhooks/" + id20 + "7/t", false},
      {"101-character token", "https://discord.com/api/webhooks/1/" + token100 + "a", false},
      {"empty id", "https://discord.com/api/webhooks//t", false},
      {"letter in id", "https://discord.com/api/webhooks/12a/t", false},
      {"empty token", "https://discord.com/api/webhooks/1/", false},
      {"no token", "https://discord.com/api/webhooks/1", false},
      {"full stop in token", "https://discord.com/api/webhooks/1/a.b", false},
      {"equals sign in token", "https://discord.com/api/webhooks/1/a=b", false},
      {"trailing slash", kLink + "/", false},
      {"query", kLink + "?wait=true", false},
      {"fragment", kLink + "#x", false},
      {"further segment", kLink + "/slack", false},
      {"space inside", "https://discord.com/api/webhooks/1/a b", false},
      {"non-ASCII inside", "https://discord.com/api/webhooks/1/\xC3\xA9", false},
      {"blank ends", " \t" + kLink + "\r\n\f", true},
      {"vertical tab at the end", kLink + "\v", false},
      {"no-break space at the end", kLink + "\xC2\xA0", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validate_webhook_url(c.text).has_value(), c.accepted);
  }
}

// The returned text must be the clean one, because it is what gets stored and posted to.
TEST(WebhookLink, GivesTheTrimmedLink) { EXPECT_EQ(validate_webhook_url(" " + kLink + "\n"), kLink); }

TEST(WebhookLink, LengthLimitIsInBytesAfterTrimming) {
  // "https://discord.com/api/webhooks/" is 33 bytes; 20 + 1 + 100 makes 154.
  // The version segment lets the link grow: pad with spaces around instead.
  const std::string link = "https://discord.com/api/webhooks/" + std::string(20, '1') + "/" + std::string(100, 'x');
  // With its blanks this text is 200 + 154 + 200 = 554 bytes long and still passes, so the length
  // is measured only after trimming.
  EXPECT_TRUE(validate_webhook_url(std::string(200, ' ') + link + std::string(200, ' ')).has_value());
  std::string long_text(257, 'a');
  long_text.replace(0, link.size(), link);
  EXPECT_FALSE(validate_webhook_url(long_text).has_value());
}

}  // namespace
}  // namespace dicewick::share
