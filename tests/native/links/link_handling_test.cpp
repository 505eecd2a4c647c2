/*
 * Checks how a parsed link request turns into an effect on the app. evaluate_link_request judges a
 * request against a Links state and a given time, and apply_link_outcome carries out the result.
 * handle_link_request goes the whole way, or holds the request while ready is false until
 * release_start_up_request is called. The throttle tests use their own Links and a made-up clock,
 * while the later ones work through the fixture's App and fake desktop.
 */
#include "links/link_handling.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/fake/fake_desktop.hpp"
#include "shell/pending/pending.hpp"
#include "shell/picker/state.hpp"
#include "shell/popover/state.hpp"

namespace dicewick::links {
namespace {

using namespace std::chrono_literals;
using shell::pending::PendingRoll;
using shell::pending::PendingRolls;

LinkRequest roll(std::string expression) { return {LinkRequest::Kind::Roll, std::move(expression), {}}; }
LinkRequest favorite(std::string name) { return {LinkRequest::Kind::Favorite, std::move(name), {}}; }
// A default-made request has to mean open, as the scenarios below expect of it.
LinkRequest open() { return {}; }
LinkRequest invalid(LinkError error) { return {LinkRequest::Kind::Invalid, {}, error}; }

// Each test gets a new fixture, so favorites, recorded errors and pending rolls don't carry over.
// The desktop is declared before the App built on it, so it is constructed first and destroyed
// last.
class LinkHandling : public ::testing::Test {
 protected:
  LinkHandling() {
    app.states.manage(std::make_shared<Links>(), "Links");
    app.states.manage(std::make_shared<PendingRolls>(), "PendingRolls");
    // Showing the popover places it and clears the picker record.
    app.states.manage(std::make_shared<shell::popover::PopoverState>(), "PopoverState");
    app.states.manage(std::make_shared<shell::picker::PickerState>(), "PickerState");
    // With ready set, handle_link_request judges at once. The start-up test turns it off again
    // before its first request.
    links().ready = true;
    desktop.popover();  // the hidden popover window
  }
  Links& links() { return app.states.get<Links>(); }
  // Gives the text "null" when no roll is waiting, so a test can check for nothing handed over
  // with the same string comparison.
  std::string take() { return shell::pending::pending_roll_json(shell::pending::take_pending_roll(app)); }
  // Replaces the whole list. Each pair is the id, then the name, and the order matters because the
  // first matching name wins.
  void index(std::vector<std::pair<std::string, std::string>> favorites) { links().favorites = std::move(favorites); }

  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
};

const char* kind_name(LinkOutcome::Kind kind) {
  switch (kind) {
    case LinkOutcome::Kind::Pending: return "pending";
    case LinkOutcome::Kind::OpenPopover: return "open";
    case LinkOutcome::Kind::Ignored: return "ignored";
    case LinkOutcome::Kind::Queued: return "queued";
  }
  return "?";
}

TEST_F(LinkHandling, ThrottlesAndTheLinksSwitch) {
  struct Step {
    std::chrono::nanoseconds after;  // since the previous step
    LinkRequest request;
    std::string expected;
  };
  struct Scenario {
    std::string name;
    bool allow_links;
    std::vector<Step> steps;
  };
  // Roll, favorite and invalid requests share a wait of 300 ms, and an open needs 1 s since the
  // last open or roll. An open doesn't hold back a roll. Ignored requests leave the wait alone:
  // after a roll at 0 ms and an ignored one at 200 ms, the request at 300 ms passes. With links
  // off everything is judged as an open, so the requests at 0, 500, 1000 and 2000 ms give open,
  // ignored, open, open.
  const Scenario scenarios[] = {
      {"rolls 200 ms apart", true, {{0ms, roll("1d20"), "pending"}, {200ms, roll("1d6"), "ignored"}}},
      {"rolls 300 ms apart", true, {{0ms, roll("1d20"), "pending"}, {300ms, roll("1d6"), "pending"}}},
      {"rolls 300 ms less 1 ns apart",
       true,
       {{0ms, roll("1d20"), "pending"}, {300ms - 1ns, invalid(LinkError::Missing), "ignored"}}},
      {"an ignored roll does not restart the wait",
       true,
       {{0ms, roll("1d20"), "pending"}, {200ms, roll("1d6"), "ignored"}, {100ms, favorite("x"), "pending"}}},
      {"open 500 ms after a roll", true, {{0ms, roll("1d20"), "pending"}, {500ms, open(), "ignored"}}},
      {"open 1 s after a roll", true, {{0ms, roll("1d20"), "pending"}, {1s, open(), "open"}}},
      {"roll right after an open", true, {{0ms, open(), "open"}, {0ms, roll("1d20"), "pending"}}},
      {"opens 1 s apart", true, {{0ms, open(), "open"}, {999ms, open(), "ignored"}, {1ms, open(), "open"}}},
      {"links off: every request only opens",
       false,
       {{0ms, roll("1d20"), "open"},
        {500ms, invalid(LinkError::BadEncoding), "ignored"},
        {500ms, favorite("Axe"), "open"},
        {1s, open(), "open"}}},
  };
  for (const auto& scenario : scenarios) {
    // A new state for each scenario, or the times left by one would throttle the first step of the
    // next.
    Links state;
    state.allow_links = scenario.allow_links;
    platform::Instant now = platform::Instant{} + 1h;
    for (const auto& step : scenario.steps) {
      // The gaps add up whether or not a step was ignored, so 999 ms and then 1 ms end exactly 1 s
      // after the first open.
      now += step.after;
      EXPECT_STREQ(kind_name(evaluate_link_request(state, step.request, 7, now).kind), step.expected.c_str())
          << scenario.name;
    }
    // With links off a request's content leaves no trace: the invalid one records no error and the
    // roll no time.
    if (!scenario.allow_links) {
      EXPECT_FALSE(state.last_error) << scenario.name;
      EXPECT_FALSE(state.last_roll_link_at) << scenario.name;
    }
  }
}

TEST_F(LinkHandling, AClockThatGoesBackCountsAsNoTimeElapsed) {
  Links state;
  const platform::Instant start = platform::Instant{} + 1h;
  EXPECT_EQ(evaluate_link_request(state, roll("1d20"), 4, start).kind, LinkOutcome::Kind::Pending);
  // Ten seconds before the last roll counts as zero elapsed, which is below both the 300 ms and
  // the 1 s wait.
  EXPECT_EQ(evaluate_link_request(state, roll("1d20"), 4, start - 10s).kind, LinkOutcome::Kind::Ignored);
  EXPECT_EQ(evaluate_link_request(state, open(), 4, start - 10s).kind, LinkOutcome::Kind::Ignored);
}

TEST_F(LinkHandling, FailuresBecomeNotUnderstoodAndRecordTheirCode) {
  index({{"id-1", "Longsword"}});
  Links& state = links();
  const platform::Instant now = platform::Instant{} + 1h;

  auto outcome = evaluate_link_request(state, invalid(LinkError::BadEncoding), 23, now);
  ASSERT_EQ(outcome.kind, LinkOutcome::Kind::Pending);
  EXPECT_EQ(outcome.roll.kind, PendingRoll::Kind::NotUnderstood);
  // The number passed with the request is stored beside the code, so both must match.
  EXPECT_EQ(state.last_error, (std::pair{LinkError::BadEncoding, std::size_t{23}}));

  // This request is well formed, and only the lookup in the favorites fails. The steps lie 1 s
  // apart so that the roll wait can't swallow them.
  outcome = evaluate_link_request(state, favorite("Dagger"), 15, now + 1s);
  EXPECT_EQ(outcome.roll.kind, PendingRoll::Kind::NotUnderstood);
  EXPECT_EQ(state.last_error, (std::pair{LinkError::UnknownFavorite, std::size_t{15}}));

  // A success later leaves the last failure in place.
  outcome = evaluate_link_request(state, favorite("Longsword"), 9, now + 2s);
  EXPECT_EQ(outcome.roll.kind, PendingRoll::Kind::Favorite);
  EXPECT_EQ(state.last_error, (std::pair{LinkError::UnknownFavorite, std::size_t{15}}));
}

TEST_F(LinkHandling, FavouriteNamesMatchUnderFullLowerCasing) {
  // "Longsword" and "longSWORD" are equal once lower-cased, so which id comes back depends on list
  // order alone.
  index({{"a", "Longsword"}, {"b", "longSWORD"}, {"c", "Épée"}, {"d", "Bow "}, {"e", "\xC4\xB0nce"}});
  struct Case {
    std::string requested;
    std::optional<std::string> id;
  };
  // Both sides are lower-cased but not trimmed, so "Bow" misses the stored "Bow ". The U+0130 row
  // needs a mapping that can turn one character into two; a one-to-one mapping would not find it.
  const Case cases[] = {
      {"LONGSWORD", "a"},  // the first stored name wins
      {"longsword", "a"},     {"ÉPÉE", "c"},
      {"épée", "c"},          {"Bow", std::nullopt},  // stored with a trailing space: never matched
      {"i\xCC\x87nce", "e"},                          // U+0130 lower-cases to i + U+0307
      {"ince", std::nullopt}, {"Long sword", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_favorite_id(links(), c.requested), c.id) << c.requested;
}

TEST_F(LinkHandling, OpenShowsOnlyAHiddenPopover) {
  const LinkOutcome open_outcome{LinkOutcome::Kind::OpenPopover, {}};
  apply_link_outcome(app, open_outcome);
  EXPECT_TRUE(desktop.popover().visible);

  // Drops the calls made by the first open, so the emptiness check sees only the second.
  desktop.popover().calls.clear();
  apply_link_outcome(app, open_outcome);
  EXPECT_TRUE(desktop.popover().calls.empty()) << "a visible popover is left alone (no focus)";

  desktop.popover().visible = false;
  // When the window can't say whether it is visible, it is not shown, and the flag set to false
  // above stays false.
  desktop.popover().fail(platform::fake::WindowOp::IsVisible, "query failed");
  apply_link_outcome(app, open_outcome);
  EXPECT_FALSE(desktop.popover().visible);

  desktop.remove_window("popover");
  apply_link_outcome(app, open_outcome);  // nothing to show: ignored
}

TEST_F(LinkHandling, RequestsDuringStartUpWaitAndOnlyTheLastIsJudged) {
  links().ready = false;
  links().allow_links = true;
  handle_link_request(app, roll("1d20"), 9);
  // Takes the place of the first request, as only one is held. Until the release neither a pending
  // roll nor a window call may appear.
  handle_link_request(app, roll("2d6"), 8);
  EXPECT_EQ(take(), "null");
  EXPECT_TRUE(desktop.popover().calls.empty());

  links().allow_links = false;  // as the stored settings set it before the end
  release_start_up_request(app);
  EXPECT_TRUE(links().ready);
  EXPECT_FALSE(links().queued);
  EXPECT_EQ(take(), "null");
  EXPECT_TRUE(desktop.popover().visible) << "judged with the switch as it stands at the end: open";

  // Later requests are judged at once; a second release does nothing.
  links().allow_links = true;
  // Puts a full second, the longer of the two waits, between the release and the next roll.
  desktop.fake_clock().advance(1s);
  handle_link_request(app, roll("2d6+3"), 5);
  // With ready already set and nothing queued, this must leave the pending roll as it is.
  release_start_up_request(app);
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"2d6+3"})");
}

TEST_F(LinkHandling, AnInvalidLinkHandsOverNotUnderstood) {
  handle_link_request(app, invalid(LinkError::ForbiddenPart), 21);
  // The handed-over JSON says only that the link was not understood. The error code stays behind
  // in last_error.
  EXPECT_EQ(take(), R"({"kind":"not_understood"})");
  EXPECT_EQ(links().last_error, (std::pair{LinkError::ForbiddenPart, std::size_t{21}}));
}

TEST_F(LinkHandling, AFavouriteLinkHandsOverTheStoredId) {
  index({{"f-17", "Sneak Attack"}});
  handle_link_request(app, favorite("sneak attack"), 26);
  // The stored id is handed over, not the name from the link, which here differs from the stored
  // one in case.
  EXPECT_EQ(take(), R"({"kind":"favorite","id":"f-17","source":"link"})");
}

}  // namespace
}  // namespace dicewick::links
