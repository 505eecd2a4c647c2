/*
 * Pins down the strict JSON reader: which texts it takes, what becomes of repeated keys, and that
 * very deep nesting is read. Accepted values are written back in compact form where the content
 * matters, which also shows the order of keys. The last test edits an object directly, without the
 * reader.
 */
#include "base/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dicewick {
namespace {

TEST(StrictJson, RepeatedKeysKeepTheLastValueOrAreRefused) {
  struct Case {
    const char* text;
    RepeatedKeys repeated;
    const char* read;  // compact form, or null when refused
    const char* error;
  };
  // RefuseAtTop looks only at the outermost object, so the nested x passes and keeps its last
  // value, 2. In the last case x stands in two separate objects and is no repeat.
  const Case cases[] = {
      {R"({"a":1,"b":2,"a":3})", RepeatedKeys::KeepLast, R"({"a":3,"b":2})", nullptr},
      {R"({"a":1,"b":2,"a":3})", RepeatedKeys::Refuse, nullptr, "duplicate field `a`"},
      {R"({"a":1,"b":2,"a":3})", RepeatedKeys::RefuseAtTop, nullptr, "duplicate field `a`"},
      {R"({"a":{"x":1,"x":2}})", RepeatedKeys::RefuseAtTop, R"({"a":{"x":2}})", nullptr},
      {R"({"a":[{"x":1,"x":2}]})", RepeatedKeys::Refuse, nullptr, "duplicate field `x`"},
      {R"([{"x":1},{"x":2}])", RepeatedKeys::Refuse, R"([{"x":1},{"x":2}])", nullptr},
  };
  for (const auto& c : cases) {
    auto value = parse_json_strict(c.text, c.repeated);
    if (!c.read) {
      ASSERT_FALSE(value.ok()) << c.text;
      EXPECT_EQ(value.error().message, c.error) << c.text;
      continue;
    }
    ASSERT_TRUE(value.ok()) << c.text;
    EXPECT_EQ(to_compact(value.value()), c.read) << c.text;
  }
}

TEST(StrictJson, OnlyOneValueWithJsonWhiteSpaceAround) {
  // Texts with a zero byte are given with their length, 3 and 11, because a plain literal would
  // end at that byte.
  const std::pair<std::string, bool> cases[] = {
      {" {\"a\":[1,2.5,\"x\",null,true]}\n", true},
      {"\xEF\xBB\xBF{}", false},
      {std::string("{}\0", 3), false},
      {std::string("{\"a\":\"b\0c\"}", 11), false},
      {"{} {}", false},
      {"{\"a\":1,}", false},
      {"// c\n{}", false},
      {"\"\xff\"", false},
      {"\"\\ud800\"", false},
      {"", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(parse_json_strict(text).ok(), ok) << text;
}

// A reader that called itself for each level could exhaust the stack at 200,000 levels.
TEST(StrictJson, DeepNestingIsReadWithoutRecursion) {
  const std::size_t depth = 200'000;
  const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_TRUE(parse_json_strict(arrays).ok());
  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(depth, '}');
  EXPECT_TRUE(parse_json_strict(objects).ok());
}

// The second "b" changes 1 to 3 but keeps its place before "a".
TEST(StrictJson, SetMemberReplacesInPlaceOrAppends) {
  Json object = Json::object();
  set_member(object, "b", 1);
  set_member(object, "a", 2);
  set_member(object, "b", 3);
  EXPECT_EQ(to_compact(object), R"({"b":3,"a":2})");
}

}  // namespace
}  // namespace dicewick
