/*
 * Checks the updater configuration from two sides. Two tests load the compiled text and look at
 * its endpoint and key, so they depend on the values built in; the table test feeds short JSON
 * texts to the parser and does not. Results are asserted to hold a value before that value is
 * read.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "updates/check/base64.hpp"
#include "updates/check/minisign.hpp"
#include "updates/updater_config.hpp"

namespace dicewick::updates {
namespace {

TEST(UpdaterConfigTest, CompiledTextReads) {
  auto config = load_updater_config();
  ASSERT_TRUE(config) << config.error().message;
  // Searching backwards from position 0 can match only at index 0, so this is a prefix test.
  EXPECT_EQ(config.value().endpoint.rfind("https://", 0), 0u);
  EXPECT_TRUE(config.value().endpoint.ends_with("/updates/latest.json"));
  EXPECT_FALSE(config.value().override_endpoint);
}

// The key as the updater reads it, and the key id that its file's comment
// names (as minisign writes it: the id's bytes as a little-endian number).
TEST(UpdaterConfigTest, CompiledKeyIsAMinisignPublicKey) {
  auto config = load_updater_config();
  ASSERT_TRUE(config) << config.error().message;
  auto key = updates::parse_public_key_base64(config.value().pubkey);
  ASSERT_TRUE(key) << key.error().message;

  // Decoded a second time because the comment is taken from the first line of the key file's text,
  // not from the parsed key.
  const auto file = updates::decode_base64(config.value().pubkey);
  ASSERT_TRUE(file);
  const std::string comment = file->substr(0, file->find('\n'));
  std::string key_id;
  // Walks from the last byte to the first, so the most significant comes first: bytes 01 02 at the
  // front of the id end the text as "0201".
  for (auto at = key.value().key_id.rbegin(); at != key.value().key_id.rend(); ++at) {
    // Two digits and the terminating null; %02X keeps a leading zero, so 0x0A gives "0A".
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", *at);
    key_id += hex;
  }
  EXPECT_EQ(comment, "untrusted comment: minisign public key " + key_id);
}

struct ConfigCase {
  const char* text;
  bool ok;
  const char* override_endpoint;  // expected when ok; null: none
};

TEST(UpdaterConfigTest, ReadingRules) {
  // Unknown members are accepted whatever their value, even with duplicates nested inside, while a
  // repeated known member at the top level is refused.
  const ConfigCase cases[] = {
      {R"({"endpoint":"https://a/updates/latest.json","pubkey":"K"})", true, nullptr},
      {R"({"pubkey":"K","endpoint":"https://a/"})", true, nullptr},
      {R"({"endpoint":"https://a/","pubkey":"K","override":"https://b/"})", true, "https://b/"},
      {R"({"endpoint":"https://a/","pubkey":"K","other":{"endpoint":1,"endpoint":2}})", true, nullptr},
      {R"({"endpoint":"https://a/","pubkey":"K","unknown":[1,2]})", true, nullptr},
      {R"({"endpoint":"https://a/","pubkey":"K","endpoint":"https://evil/"})", false, nullptr},
      {R"({"endpoint":"https://a/","pubkey":"K","override":"x","override":"y"})", false, nullptr},
      {R"({"pubkey":"K"})", false, nullptr},
      {R"({"endpoint":"https://a/"})", false, nullptr},
      {R"({"endpoint":7,"pubkey":"K"})", false, nullptr},
      {R"({"endpoint":"https://a/","pubkey":null})", false, nullptr},
      {R"({"endpoint":"https://a/","pubkey":"K","override":false})", false, nullptr},
      {R"(["endpoint","pubkey"])", false, nullptr},
      {R"({"endpoint":"https://a/","pubkey":"K")", false, nullptr},
      {"", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto config = parse_updater_config(c.text);
    // A mismatch ends the whole test, so later rows do not run.
    ASSERT_EQ(config.ok(), c.ok) << (config ? "" : config.error().message);
    if (!c.ok) {
      EXPECT_FALSE(config.error().message.empty());
      continue;
    }
    EXPECT_EQ(config.value().pubkey, "K");
    if (c.override_endpoint) {
      EXPECT_EQ(config.value().override_endpoint, std::optional<std::string>(c.override_endpoint));
    } else {
      EXPECT_FALSE(config.value().override_endpoint);
    }
  }
}

}  // namespace
}  // namespace dicewick::updates
