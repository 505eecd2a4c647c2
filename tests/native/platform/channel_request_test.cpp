/*
 * Checks how a command call is read from a path, headers and a body into a command name with
 * either JSON arguments or raw bytes. The content type decides the form of the body, and refusals
 * are matched against their exact message. The limits on body size and argument depth are tried
 * right at the bound and one step past it.
 */
#include "platform/channel_request.hpp"

#include <gtest/gtest.h>

namespace dicewick::platform {
namespace {

// The name is the path without its leading slash, percent-decoded and with its case kept, so %3A
// and %3a both give a colon. Cut-off or non-hex escapes, a NUL byte and bytes that are not UTF-8
// are refused, while the empty name of a bare slash is let through here.
TEST(ChannelRequest, CommandNameComesFromThePath) {
  struct Case {
    const char* path;
    // An unset name means the path must be refused. That differs from an empty string, which is an
    // accepted result.
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"/app_info", "app_info"},
      {"app_info", "app_info"},
      {"/plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"/plugin%3aapp%7cversion", "plugin:app|version"},
      {"/App_Info", "App_Info"},
      {"/app_info%20", "app_info "},
      {"/caf%C3%A9", "caf\xc3\xa9"},
      {"/", ""},
      {"/a%2", std::nullopt},
      {"/a%", std::nullopt},
      {"/a%zz", std::nullopt},
      {"/a%00b", std::nullopt},
      {"/%FF", std::nullopt},
  };
  for (const auto& c : cases) {
    auto call = read_call(c.path, {{"content-type", "application/json"}}, "{}");
    if (!c.name) {
      ASSERT_FALSE(call.ok()) << c.path;
      EXPECT_EQ(call.error().message, "the command name is not readable");
      continue;
    }
    ASSERT_TRUE(call.ok()) << c.path;
    EXPECT_EQ(call.value().name, *c.name);
  }
}

// A JSON content type is recognised whatever its case and with parameters after it, and an empty
// body then counts as an empty object. The other types tried here, and a missing header, hand the
// bytes over untouched even when they look like JSON.
TEST(ChannelRequest, BodyIsAnArgumentObjectOrRawBytes) {
  struct Case {
    const char* content_type;  // null: no header
    // Held as a std::string because some bodies contain NUL bytes. Those rows pass an explicit
    // length, without which the text would end at the first NUL.
    std::string body;
    bool ok;
    bool raw;
    const char* args;  // compact JSON of the arguments when not raw
  };
  const Case cases[] = {
      {"application/json", R"({"shortcut":"Alt+Shift+D"})", true, false, R"({"shortcut":"Alt+Shift+D"})"},
      {"application/json; charset=utf-8", R"({"b":1,"a":2})", true, false, R"({"b":1,"a":2})"},
      {"Application/JSON", "", true, false, "{}"},
      {"application/json", "[1]", false, false, nullptr},
      {"application/json", "\"text\"", false, false, nullptr},
      {"application/json", "{\"a\":", false, false, nullptr},
      // Nothing may follow the object: not after a NUL byte, not after blanks.
      {"application/json", std::string("{\"shortcut\":\"Alt+Shift+D\"}\0garbage{[", 36), false, false, nullptr},
      {"application/json", std::string("{}\0", 3), false, false, nullptr},
      {"application/json", "{} {}", false, false, nullptr},
      {"application/json", "{}x", false, false, nullptr},
      {"application/json", "\xEF\xBB\xBF{}", false, false, nullptr},
      {"application/json", " {\"a\":\"\\u0000\"}\n", true, false, "{\"a\":\"\\u0000\"}"},
      {"application/octet-stream", std::string("\xff\xd8\xff\0", 4), true, true, nullptr},
      {"application/octet-stream", "", true, true, nullptr},
      {nullptr, "{\"looks\":\"like json\"}", true, true, nullptr},
      {"text/plain", "abc", true, true, nullptr},
  };
  for (const auto& c : cases) {
    // The slot header goes along with each case to show that other headers come through with the
    // call, whichever form the body takes.
    std::map<std::string, std::string> headers{{"slot", "natural-twenty"}};
    if (c.content_type) headers["content-type"] = c.content_type;
    auto call = read_call("/save_sound", headers, c.body);
    ASSERT_EQ(call.ok(), c.ok) << c.body;
    if (!c.ok) {
      EXPECT_EQ(call.error().message, "invalid args: the argument body is not a JSON object");
      continue;
    }
    EXPECT_EQ(call.value().headers.at("slot"), "natural-twenty");
    // Just one of the two forms is filled: a raw body leaves the arguments empty, and JSON
    // arguments leave the raw body unset.
    if (c.raw) {
      ASSERT_TRUE(call.value().raw_body.has_value()) << c.body;
      EXPECT_EQ(*call.value().raw_body, c.body);
      EXPECT_TRUE(call.value().args.empty());
    } else {
      EXPECT_FALSE(call.value().raw_body.has_value());
      // Comparing the compact text rather than a parsed value also checks key order, as in the
      // case with b before a.
      EXPECT_EQ(to_compact(call.value().args), c.args);
    }
  }
}

// Wraps inner in depth copies of open and close: square brackets, an empty inner and a depth of 3
// give [[[]]]. The size is reserved first because callers go up to 100,000 levels.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, std::size_t depth) {
  std::string text;
  text.reserve(depth * (open.size() + close.size()) + inner.size());
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Arguments nested beyond the bound are refused while the body is read, so
// no command ever copies or walks them; up to the bound they pass.
TEST(ChannelRequest, ArgumentsNestedTooDeeplyAreRefusedWhileRead) {
  const std::map<std::string, std::string> json{{"content-type", "application/json"}};
  // This text spells out 256 while the cases count from kMaxArgumentDepth, so the two must be kept
  // in step.
  const std::string too_deep = "invalid args: the argument body is nested more than 256 levels deep";
  struct Case {
    std::string body;
    bool ok;
  };
  // With kMaxArgumentDepth - 1 arrays inside the object the total is exactly the bound and passes;
  // one array more is refused. The later rows go much deeper, through arrays, through objects and
  // inside one field of a favorite.
  const Case cases[] = {
      // The object itself is the first level.
      {"{\"favorites\":" + nested("[", "", "]", kMaxArgumentDepth - 1) + "}", true},
      {"{\"favorites\":" + nested("[", "", "]", kMaxArgumentDepth) + "}", false},
      {"{\"favorites\":" + nested("[", "", "]", 90'000) + "}", false},
      {"{\"roll\":" + nested("[", "", "]", 90'000) + "}", false},
      {nested("{\"a\":", "1", "}", 100'000), false},
      {R"({"favorites":[{"id":"a","name":"A","expression":"1d20","mode":"normal","damage":)" +
           nested("[", "", "]", 5'000) + "}]}",
       false},
  };
  for (const auto& c : cases) {
    auto call = read_call("/save_favorites", json, c.body);
    // The message shows the first 40 characters only, because the longest body runs to about
    // 600,000.
    ASSERT_EQ(call.ok(), c.ok) << c.body.substr(0, 40);
    if (!c.ok) {
      EXPECT_EQ(call.error().message, too_deep);
    }
  }
}

// The cap is inclusive: a body of kMaxChannelBody bytes passes and one byte more is refused.
TEST(ChannelRequest, BodyAboveTheCapIsRefusedWithTheUploadText) {
  std::map<std::string, std::string> raw{{"content-type", "application/octet-stream"}};
  EXPECT_TRUE(read_call("/save_tray_image", raw, std::string(kMaxChannelBody, 'x')).ok());
  auto over = read_call("/save_tray_image", raw, std::string(kMaxChannelBody + 1, 'x'));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "The file is too large.");
}

}  // namespace
}  // namespace dicewick::platform
