// The whole road of a page call as the channel takes it: body bytes read
// into arguments, then the program's command. Bad bodies get an error and
// leave the stored files as they were.
#include <gtest/gtest.h>

#include <string>

#include "platform/channel_request.hpp"
#include "support/commands_fixture.hpp"

namespace {

using dicewick::platform::Answer;
using dicewick::testing::CommandsFixture;

std::string nested(const std::string& open, const std::string& inner, const std::string& close, std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

class ChannelCalls : public CommandsFixture {
 protected:
  // Answers as the channel would: the reading error, or the command's answer.
  Answer page_call(const std::string& name, const std::string& body) {
    auto call = dicewick::platform::read_call("/" + name, {{"content-type", "application/json"}}, body);
    if (!call) return Answer::error(call.error().message);
    dicewick::platform::Call c = std::move(call).value();
    auto answer = std::make_shared<std::optional<Answer>>();
    c.responder = std::make_shared<dicewick::platform::Responder>([answer](Answer a) { *answer = std::move(a); });
    EXPECT_TRUE(dicewick::runtime::dispatch_command(app, table, std::move(c)));
    return answer->value_or(Answer::error("<no answer>"));
  }
};

TEST_F(ChannelCalls, HostileBodiesAreRefusedAndStoreNothing) {
  ASSERT_EQ(page_call("load_state", "{}").kind, Answer::Kind::Json);
  const auto before = snapshot();
  const std::string too_deep = "invalid args: the argument body is nested more than 256 levels deep";
  const std::string not_object = "invalid args: the argument body is not a JSON object";
  struct Case {
    const char* command;
    std::string body;
    const std::string& error;
  };
  const Case cases[] = {
      {"save_favorites", "{\"favorites\":" + nested("[", "", "]", 90'000) + "}", too_deep},
      {"save_last_custom", "{\"roll\":" + nested("[", "", "]", 90'000) + "}", too_deep},
      {"save_favorites", nested("{\"a\":", "1", "}", 100'000), too_deep},
      {"save_favorites",
       R"({"favorites":[{"id":"a","name":"A","expression":"1d20","mode":"normal","damage":)" +
           nested("[", "", "]", 90'000) + "}]}",
       too_deep},
      {"save_shortcut", std::string("{\"shortcut\":\"Alt+Shift+D\"}\0garbage{[", 36), not_object},
  };
  for (const auto& c : cases) {
    const Answer answer = page_call(c.command, c.body);
    EXPECT_TRUE(dicewick::testing::is_error(answer, c.error))
        << c.command << ": " << dicewick::testing::describe(answer);
  }
  EXPECT_EQ(snapshot(), before);
  // Still serving: a good call right after is stored.
  EXPECT_EQ(page_call("save_shortcut", R"({"shortcut":"Alt+Shift+K"})").kind, Answer::Kind::Null);
  EXPECT_EQ(settings_json()["shortcut"], "Alt+Shift+K");
}

// Nested as deep as the bound allows, an argument reaches its command, which
// answers with its own text.
TEST_F(ChannelCalls, ArgumentsWithinTheBoundReachTheirCommand) {
  const Answer answer = page_call("save_favorites", "{\"favorites\":" + nested("[", "", "]", 255) + "}");
  ASSERT_EQ(answer.kind, Answer::Kind::Error);
  EXPECT_TRUE(answer.body.starts_with("invalid args `favorites` for command `save_favorites`: ")) << answer.body;
}

}  // namespace
