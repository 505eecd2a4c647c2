// The setup step on a fake desktop: its order, which failures stop start-up,
// the tray menu's exact ids and the main shortcut's fallback.
#include <gtest/gtest.h>

#include "app/managed_states.hpp"
#include "app/second_instance.hpp"
#include "app/setup.hpp"
#include "app/tray_menu.hpp"
#include "links/links_state.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "runtime/quit.hpp"

namespace dicewick::app {
namespace {

using platform::fake::FakeDesktop;
using platform::fake::WindowOp;
using shell::shortcut::ShortcutKind;

// Setup only passes these bytes on, so they need to come back unchanged in the tray icon and not
// form a whole image.
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    install_states(app.states, managed_states());
    desktop.popover();  // the framework creates it, hidden, before setup
  }

  // By default an ordinary start: no performance mode and no arguments. Tests name only what they
  // vary.
  SetupInputs inputs(bool perf = false, std::vector<std::string> args = {}) {
    SetupInputs in;
    in.environment = BuildEnvironment::Sandbox;
    in.perf_mode = perf;
    in.args = std::move(args);
    in.tray_icon_png = kPng;
    return in;
  }

  // Reads the flag under the mutex that guards the links state.
  bool links_ready() {
    auto& links = app.states.get<links::Links>();
    std::lock_guard lock(links.mutex);
    return links.ready;
  }

  // Must stay above app, which is constructed from it.
  FakeDesktop desktop;
  App app{desktop, {}};
};

TEST_F(SetupTest, BuildsMenuThenIconAndMakesLinksReady) {
  ASSERT_TRUE(setup_app(app, inputs()));
  auto& tray = desktop.fake_tray();
  // The fake records its calls in order. The icon is given the menu, so the menu has to be built
  // first.
  EXPECT_EQ(tray.calls, (std::vector<std::string>{"menu", "icon dicewick"}));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"open", "Open"}, {"settings", "Settings"}, {"diagnostics", "Diagnostics"}, {"quit", "Quit"}};
  // Sizes are asserted before the elements are read, since front() and indexing past the end of a
  // vector are undefined.
  ASSERT_EQ(tray.menu.size(), expected.size());
  ASSERT_EQ(tray.icons.size(), 1u);
  const auto& icon = tray.icons.front();
  ASSERT_EQ(icon.menu.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tray.menu[i].id, expected[i].first);
    EXPECT_EQ(tray.menu[i].label, expected[i].second);
    EXPECT_EQ(icon.menu[i].id, expected[i].first);
  }
  EXPECT_EQ(icon.id, "dicewick");
  EXPECT_EQ(icon.tooltip, "Dicewick");
  EXPECT_EQ(icon.png, kPng);
  EXPECT_FALSE(icon.menu_on_left_click) << "a left click goes to the popover, never the menu";
  // Both handlers must be set; an empty function object converts to false.
  EXPECT_TRUE(icon.on_menu && icon.on_event);

  EXPECT_TRUE(links_ready());
  EXPECT_FALSE(desktop.popover().visible) << "no window is shown at start";
}

// One way to break the desktop and what should come of it. icon_made tells how far setup got
// before it stopped.
struct FailureCase {
  const char* name;
  std::function<void(FakeDesktop&)> break_it;
  bool perf;
  const char* error;  // null: setup succeeds
  bool icon_made;
};

// Setup runs menu, icon, early show, then links. A failed show therefore leaves the icon in place,
// while a failed menu leaves none. Without performance mode no show is attempted, so a broken one
// does not matter.
TEST_F(SetupTest, OnlyMenuIconAndEarlyShowFailuresStopStartUp) {
  const FailureCase cases[] = {
      {"menu fails", [](FakeDesktop& d) { d.fake_tray().menu_failure = "no menu"; }, false, "no menu", false},
      {"icon fails", [](FakeDesktop& d) { d.fake_tray().icon_failure = "no tray"; }, false, "no tray", false},
      {"perf show fails", [](FakeDesktop& d) { d.popover().fail(WindowOp::Show, "cannot show"); }, true, "cannot show",
       true},
      {"perf show missing window", [](FakeDesktop& d) { d.remove_window("popover"); }, true, "window not found", true},
      {"show failure without perf mode", [](FakeDesktop& d) { d.popover().fail(WindowOp::Show, "cannot show"); }, false,
       nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new desktop and app for each case, so an injected failure cannot reach the next one.
    FakeDesktop fresh;
    App local{fresh, {}};
    install_states(local.states, managed_states());
    fresh.popover();
    // After the window exists and before setup runs, so that a case can also remove the window.
    c.break_it(fresh);
    Status status = setup_app(local, inputs(c.perf));
    auto& links = local.states.get<links::Links>();
    if (c.error) {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().message, c.error);
      EXPECT_FALSE(links.ready) << "nothing after the failing step ran";
    } else {
      EXPECT_TRUE(status);
      EXPECT_TRUE(links.ready);
    }
    EXPECT_EQ(fresh.fake_tray().icons.size(), c.icon_made ? 1u : 0u);
  }
}

TEST_F(SetupTest, PerformanceModeShowsThePopoverAtOnce) {
  ASSERT_TRUE(setup_app(app, inputs(/*perf=*/true)));
  EXPECT_TRUE(desktop.popover().visible);
}

// An id as the tray reports it and the effects expected from it. Ids that match no item should
// have none.
struct MenuCase {
  const char* id;
  bool shown;
  const char* navigate;  // payload of the navigate event, or null
  bool quits;
};

// Ids are compared without trimming or ignoring case: Open is the label of an item, not its id,
// and an added space is enough to miss.
TEST_F(SetupTest, MenuItemsMatchTheirIdsExactly) {
  const MenuCase cases[] = {
      {"open", true, nullptr, false},
      {"settings", true, "\"settings\"", false},
      {"diagnostics", true, "\"diagnostics\"", false},
      {"quit", false, nullptr, true},
      {"Open", false, nullptr, false},
      {"QUIT", false, nullptr, false},
      {"quit ", false, nullptr, false},
      {" open", false, nullptr, false},
      {"Settings", false, nullptr, false},
      {"", false, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("id '") + c.id + "'");
    FakeDesktop fresh;
    App local{fresh, {}};
    install_states(local.states, managed_states());
    auto& window = fresh.popover();
    ASSERT_TRUE(setup_app(local, inputs()));
    // True even for ids the menu lacks, because the fake hands the id to the handler. Whether it
    // was recognised shows only in the effects checked below.
    ASSERT_TRUE(fresh.fake_tray().click_menu(c.id));
    EXPECT_EQ(window.visible, c.shown);
    std::vector<std::string> navigations;
    for (const auto& e : window.emitted) {
      // Other events are skipped. The payload is JSON text, so the quotes in the expected values
      // belong to it.
      if (e.event == "navigate") navigations.push_back(e.payload);
    }
    EXPECT_EQ(navigations, c.navigate ? std::vector<std::string>{c.navigate} : std::vector<std::string>{});
    // An unset exit code means that nobody asked the loop to end, which differs from a request to
    // end with 0.
    EXPECT_EQ(fresh.fake_loop().exit_code(), c.quits ? std::optional<int>(0) : std::nullopt);
  }
}

// The second click must not act as a toggle. Looking at the recorded calls also catches a popover
// that was hidden and shown again.
TEST_F(SetupTest, OpenLeavesAVisiblePopoverVisible) {
  ASSERT_TRUE(setup_app(app, inputs()));
  ASSERT_TRUE(desktop.fake_tray().click_menu("open"));
  ASSERT_TRUE(desktop.fake_tray().click_menu("open"));
  EXPECT_TRUE(desktop.popover().visible);
  EXPECT_EQ(std::count(desktop.popover().calls.begin(), desktop.popover().calls.end(), "hide"), 0);
}

TEST_F(SetupTest, QuitWhenTheLoopIsGoneEndsTheProcessWithZero) {
  std::vector<int> ended;
  desktop.fake_loop().set_gone(true);
  // The callback replaces ending the process, so the test can record the code. It is used only
  // when the loop can no longer take the request.
  runtime::quit_application(app, [&ended](int code) { ended.push_back(code); });
  EXPECT_EQ(ended, std::vector<int>{0});

  desktop.fake_loop().set_gone(false);
  runtime::quit_application(app, [&ended](int code) { ended.push_back(code); });
  EXPECT_EQ(ended, std::vector<int>{0}) << "a delivered request lets the loop end by itself";
  EXPECT_EQ(desktop.fake_loop().exit_code(), std::optional<int>(0));
}

// outcomes[i] is the answer to attempt i, and attempts lists the accelerators expected, in order.
struct ShortcutCase {
  const char* stored;
  std::vector<ShortcutKind> outcomes;  // answers of the successive attempts
  std::vector<std::string> attempts;
};

// One fallback at most: after two conflicts nothing more is tried. The stored text is compared
// with the default exactly, so alt+shift+d or a trailing space counts as another shortcut and the
// default still gets its turn.
TEST(MainShortcutTest, FallsBackToTheDefaultOnceUnlessItWasTheDefault) {
  const ShortcutCase cases[] = {
      {"Ctrl+Alt+R", {ShortcutKind::Registered}, {"Ctrl+Alt+R"}},
      {"Ctrl+Alt+R", {ShortcutKind::Conflict, ShortcutKind::Registered}, {"Ctrl+Alt+R", "Alt+Shift+D"}},
      {"Ctrl+Alt+R", {ShortcutKind::Conflict, ShortcutKind::Conflict}, {"Ctrl+Alt+R", "Alt+Shift+D"}},
      {"nonsense", {ShortcutKind::Invalid, ShortcutKind::Registered}, {"nonsense", "Alt+Shift+D"}},
      {"F1", {ShortcutKind::Reserved, ShortcutKind::Registered}, {"F1", "Alt+Shift+D"}},
      {"", {ShortcutKind::Invalid, ShortcutKind::Registered}, {"", "Alt+Shift+D"}},
      {"Alt+Shift+D", {ShortcutKind::Conflict}, {"Alt+Shift+D"}},
      {"alt+shift+d", {ShortcutKind::Conflict, ShortcutKind::Registered}, {"alt+shift+d", "Alt+Shift+D"}},
      {"Alt+Shift+D ", {ShortcutKind::Conflict, ShortcutKind::Registered}, {"Alt+Shift+D ", "Alt+Shift+D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("stored '") + c.stored + "'");
    std::vector<std::string> attempts;
    register_main_shortcut(c.stored, [&](const std::string& accelerator) {
      attempts.push_back(accelerator);
      // at() throws when there are more attempts than listed answers, so an extra retry fails the
      // test instead of reading past the end.
      return c.outcomes.at(attempts.size() - 1);
    });
    EXPECT_EQ(attempts, c.attempts);
  }
}

TEST_F(SetupTest, FinishLinksTakesTheHeldRequestOnce) {
  auto& links = app.states.get<links::Links>();
  // Links are not ready yet in a new app, so this is the state a request leaves behind when it
  // comes in during start-up.
  links.queued.emplace(links::LinkRequest{links::LinkRequest::Kind::Roll, "2d6", {}}, 8u);
  finish_links(app);
  EXPECT_TRUE(links.ready);
  EXPECT_FALSE(links.queued) << "the held request was taken out for evaluation";

  // Once ready, a later finish evaluates nothing and leaves the state alone.
  links.queued.emplace(links::LinkRequest{links::LinkRequest::Kind::Open, "", {}}, 4u);
  finish_links(app);
  EXPECT_TRUE(links.queued);
}

TEST_F(SetupTest, SecondStartWithoutARequestShowsThePopover) {
  ASSERT_TRUE(setup_app(app, inputs()));
  // Also covers an argument list without even the program's path, which must not be read as if it
  // had a first element.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"/usr/bin/dicewick"}}) {
    SCOPED_TRACE(args.size());
    // Hidden again each round, so a popover left open by the previous one cannot pass for a new
    // show.
    ASSERT_TRUE(desktop.popover().hide());
    on_second_instance(app, args, "/tmp");
    EXPECT_TRUE(desktop.popover().visible);
  }
}

}  // namespace
}  // namespace dicewick::app
