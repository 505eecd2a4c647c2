#include "platform/channel_request.hpp"

#include <gtest/gtest.h>

namespace dicewick::platform {
namespace {

TEST(ChannelRequest, CommandNameComesFromThePath) {
  struct Case {
    const char* path;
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

TEST(ChannelRequest, BodyIsAnArgumentObjectOrRawBytes) {
  struct Case {
    const char* content_type;  // null: no header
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
      {"application/octet-stream", std::string("\xff\xd8\xff\0", 4), true, true, nullptr},
      {"application/octet-stream", "", true, true, nullptr},
      {nullptr, "{\"looks\":\"like json\"}", true, true, nullptr},
      {"text/plain", "abc", true, true, nullptr},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> headers{{"slot", "natural-twenty"}};
    if (c.content_type) headers["content-type"] = c.content_type;
    auto call = read_call("/save_sound", headers, c.body);
    ASSERT_EQ(call.ok(), c.ok) << c.body;
    if (!c.ok) {
      EXPECT_EQ(call.error().message, "invalid args: the argument body is not a JSON object");
      continue;
    }
    EXPECT_EQ(call.value().headers.at("slot"), "natural-twenty");
    if (c.raw) {
      ASSERT_TRUE(call.value().raw_body.has_value()) << c.body;
      EXPECT_EQ(*call.value().raw_body, c.body);
      EXPECT_TRUE(call.value().args.empty());
    } else {
      EXPECT_FALSE(call.value().raw_body.has_value());
      EXPECT_EQ(to_compact(call.value().args), c.args);
    }
  }
}

TEST(ChannelRequest, BodyAboveTheCapIsRefusedWithTheUploadText) {
  std::map<std::string, std::string> raw{{"content-type", "application/octet-stream"}};
  EXPECT_TRUE(read_call("/save_tray_image", raw, std::string(kMaxChannelBody, 'x')).ok());
  auto over = read_call("/save_tray_image", raw, std::string(kMaxChannelBody + 1, 'x'));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "The file is too large.");
}

}  // namespace
}  // namespace dicewick::platform
