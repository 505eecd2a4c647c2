/*
 * Follows an event on its way to a page: listen records a subscription, matching picks those that
 * fit an event and a window, and dispatch_script turns one of them plus a payload into the script
 * text to run. The tests fix the matching rules, the lifetime of ids and the exact text of the
 * script.
 */
#include "platform/channel_events.hpp"

#include <gtest/gtest.h>

namespace dicewick::platform {
namespace {

// Reduces subscriptions to their handler numbers in the order returned, so the comparisons also
// check that order.
std::vector<std::uint64_t> handlers_of(const std::vector<Subscription>& subscriptions) {
  std::vector<std::uint64_t> out;
  for (const auto& s : subscriptions) out.push_back(s.handler);
  return out;
}

TEST(EventSubscriptions, MatchByEventAndTargetWindow) {
  EventSubscriptions subscriptions;
  // Without a target the subscription fits any window, so handler 1 shows up for both "popover"
  // and "other", ahead of the handlers registered later.
  subscriptions.listen("navigate", std::nullopt, 1);
  subscriptions.listen("navigate", "popover", 2);
  subscriptions.listen("navigate", "other", 3);
  subscriptions.listen("pending-roll", "popover", 4);

  EXPECT_EQ(handlers_of(subscriptions.matching("navigate", "popover")), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(handlers_of(subscriptions.matching("navigate", "other")), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(handlers_of(subscriptions.matching("pending-roll", "popover")), (std::vector<std::uint64_t>{4}));
  // Event names are compared with case, so "Navigate" finds nothing.
  EXPECT_TRUE(subscriptions.matching("Navigate", "popover").empty());
  EXPECT_TRUE(subscriptions.matching("popover-visibility", "popover").empty());
}

TEST(EventSubscriptions, UnlistenNeedsTheEventAndItsId) {
  EventSubscriptions subscriptions;
  auto first = subscriptions.listen("navigate", "popover", 1);
  auto second = subscriptions.listen("navigate", "popover", 2);
  EXPECT_NE(first, second);
  // An id given with the wrong event removes nothing, which the successful call after it confirms.
  // A second removal of the same id reports false.
  EXPECT_FALSE(subscriptions.unlisten("pending-roll", first));
  EXPECT_TRUE(subscriptions.unlisten("navigate", first));
  EXPECT_FALSE(subscriptions.unlisten("navigate", first));
  EXPECT_EQ(handlers_of(subscriptions.matching("navigate", "popover")), (std::vector<std::uint64_t>{2}));
  subscriptions.clear();
  EXPECT_TRUE(subscriptions.matching("navigate", "popover").empty());
  // Ids are not reused after a clear, so a stale unlisten cannot end a new one.
  EXPECT_NE(subscriptions.listen("navigate", "popover", 3), second);
}

TEST(DispatchScript, CarriesOnlyJsonValues) {
  // Here 7 is the subscription id and 12 the handler. The handler becomes the first argument of
  // the call and the id goes into the object; the target window does not appear in the script.
  Subscription subscription{7, "navigate", "popover", 12};
  struct Case {
    const char* payload;
    const char* script;  // null: refused
  };
  // Object members keep their order, so "z" stays before "a", and a quote inside a string stays
  // escaped so it cannot end the string early. The last three are refused by the parser: text
  // after a value, no value at all, and two values in a row.
  const Case cases[] = {
      {"\"settings\"",
       R"(window.__dicewickDispatch&&window.__dicewickDispatch(12,{"event":"navigate","id":7,"payload":"settings"}))"},
      {"true",
       R"(window.__dicewickDispatch&&window.__dicewickDispatch(12,{"event":"navigate","id":7,"payload":true}))"},
      {"[\"b\",\"a\"]",
       R"(window.__dicewickDispatch&&window.__dicewickDispatch(12,{"event":"navigate","id":7,"payload":["b","a"]}))"},
      {"{\"z\":1,\"a\":2}",
       R"(window.__dicewickDispatch&&window.__dicewickDispatch(12,{"event":"navigate","id":7,"payload":{"z":1,"a":2}}))"},
      {"\"</script>\\\")}alert(1);//\"",
       R"(window.__dicewickDispatch&&window.__dicewickDispatch(12,{"event":"navigate","id":7,"payload":"</script>\")}alert(1);//"}))"},
      {"1); alert(1", nullptr},
      {"", nullptr},
      {"\"a\" \"b\"", nullptr},
  };
  // A payload is a JSON value, so text that is not one never gets there.
  for (const auto& c : cases) {
    auto payload = parse_json_strict(c.payload);
    if (!c.script) {
      EXPECT_FALSE(payload.ok()) << c.payload;
      continue;
    }
    // Stops the test here, because the next line takes the value out of the result.
    ASSERT_TRUE(payload.ok()) << c.payload;
    EXPECT_EQ(dispatch_script(subscription, payload.value()), c.script);
  }
}

TEST(DispatchScript, EventNameIsQuoted) {
  // The quotes in the name must come out escaped, keeping it a single JSON string. The null
  // pointer passed as payload becomes JSON null.
  Subscription subscription{1, "x\"),alert(1),(\"", std::nullopt, 2};
  EXPECT_EQ(
      dispatch_script(subscription, nullptr),
      R"(window.__dicewickDispatch&&window.__dicewickDispatch(2,{"event":"x\"),alert(1),(\"","id":1,"payload":null}))");
}

}  // namespace
}  // namespace dicewick::platform
