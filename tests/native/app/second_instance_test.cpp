// A later start hands its arguments to the running instance.
#include <gtest/gtest.h>

#include "app/managed_states.hpp"
#include "app/second_instance.hpp"
#include "links/links_state.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "platform/posix/unix_single_instance.hpp"
#include "shell/pending/pending.hpp"

namespace dicewick::links {
namespace {

// Calls on_second_instance directly, as if a later start had just handed over its arguments, then
// looks at the window, the pending roll and the last link error.
class SecondStart : public ::testing::Test {
 protected:
  SecondStart() {
    app::install_states(app.states, app::managed_states());
    // Without this a request would be queued instead of evaluated, as the start-up test below
    // shows.
    app.states.get<Links>().ready = true;
    desktop.popover();
  }
  // Gives the pending roll as the page receives it, or the text null when nothing waits.
  std::string take() { return shell::pending::pending_roll_json(shell::pending::take_pending_roll(app)); }
  Links& links() { return app.states.get<Links>(); }

  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
};

TEST_F(SecondStart, ARollLinkEndsAsThePendingRoll) {
  // The first argument is the program's path and not part of the request. %2B is decoded to a plus
  // sign on the way.
  app::on_second_instance(app, {"/usr/bin/dicewick", "dicewick://roll/2d6%2B3"}, "/home");
  EXPECT_TRUE(desktop.popover().visible);
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"2d6+3"})");
}

TEST_F(SecondStart, UnrelatedWordsAreARequestWithTheirError) {
  app::on_second_instance(app, {"/usr/bin/dicewick", "hello", "world"}, "/home");
  EXPECT_EQ(take(), R"({"kind":"not_understood"})");
  // Length adds up the words without separators: 5 + 5 = 10.
  EXPECT_EQ(links().last_error, (std::pair{LinkError::UnknownArguments, std::size_t{10}}));
}

// A second start longer than a hand-over carries sends what fits: still a
// request, a too long one, which the page hears as not understood.
TEST_F(SecondStart, ACommandLineCutAtTheHandOverLimitIsTooLong) {
  const auto fitted = platform::posix::fit_request({{"/usr/bin/dicewick", "roll", std::string(70'000, '1')}, "/home"});
  app::on_second_instance(app, fitted.args, "/home");
  ASSERT_TRUE(links().last_error.has_value());
  EXPECT_EQ(links().last_error->first, LinkError::TooLong);
  EXPECT_EQ(take(), R"({"kind":"not_understood"})");
}

TEST_F(SecondStart, ForwardedBytesAreReadAsRepairedText) {
  // Two ill-formed bytes become two U+FFFD: 3 + 6 bytes counted, not 3 + 2.
  app::on_second_instance(app, {"/usr/bin/dicewick", "dicewick://roll/%4", "\xFF\xFE"}, "/home");
  // The cut-off link has 18 bytes, and each U+FFFD takes 3 in UTF-8, which gives 24.
  EXPECT_EQ(links().last_error, (std::pair{LinkError::UnknownArguments, std::size_t{18 + 6}}));
}

TEST_F(SecondStart, NoRequestShowsThePopoverAndLeavesItVisible) {
  // An argument of the -psn_ form counts as no request, just like a bare start, so no error
  // reaches the page.
  for (const auto& args :
       {std::vector<std::string>{"/usr/bin/dicewick"}, std::vector<std::string>{"/usr/bin/dicewick", "-psn_0_1"}}) {
    app::on_second_instance(app, args, "/home");
    EXPECT_TRUE(desktop.popover().visible);
    EXPECT_EQ(take(), "null");
  }
}

TEST_F(SecondStart, DuringStartUpOnlyTheLaterRequestIsKept) {
  links().ready = false;
  app::on_second_instance(app, {"/usr/bin/dicewick", "roll", "1d20"}, "/home");
  app::on_second_instance(app, {"/usr/bin/dicewick", "favorite", "Axe"}, "/home");
  ASSERT_TRUE(links().queued);
  EXPECT_EQ(links().queued->first, (LinkRequest{LinkRequest::Kind::Favorite, "Axe", {}}));
  // 8 bytes for favorite plus 3 for Axe. The earlier roll is gone, and nothing becomes pending
  // until links are ready.
  EXPECT_EQ(links().queued->second, 11u);
  EXPECT_EQ(take(), "null");
}

}  // namespace
}  // namespace dicewick::links
