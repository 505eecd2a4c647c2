/*
 * Checks how tray clicks, focus losses and commands show and hide the popover. A click is a press
 * followed by a release; the release acts, while the press and the time of the last focus-loss
 * hide keep one click from closing the popover and opening it again. Showing places the window,
 * shows it, tells the page and asks for the focus, and tests see this in the window's calls and
 * the events from told(). Because a show must settle and a focus-loss hide blocks clicks for a
 * while, tests advance the clock between steps.
 */
#include <gtest/gtest.h>

#include "shell/popover/commands.hpp"
#include "shell/popover/events.hpp"
#include "shell/popover/popover_call.hpp"
#include "shell/popover/popover_fixture.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::popover {
namespace {

using namespace std::chrono_literals;
using platform::ButtonState;
using platform::MouseButton;
using platform::TrayEvent;
using test_support::WindowOp;

// One 1920 x 1080 monitor with a bottom panel and the tray icon in it.
struct TrayFixture : test_support::PopoverFixture {
  // Its centre (1812, 1062) lies in the bottom panel. A test may replace it before sending an
  // event, since tray() reads it each time.
  platform::TrayRect icon{1800, 1050, 24, 24};

  TrayFixture() {
    desktop.fake_monitors().monitors = {platform::fake::make_monitor()};
    desktop.fake_monitors().primary_index = 0;
  }

  // The pointer is fixed at (1810, 1060), which matters when the icon's rectangle cannot be used
  // and the anchor is built around the pointer.
  void tray(ButtonState state, MouseButton button = MouseButton::Left, TrayEvent::Kind kind = TrayEvent::Kind::Click) {
    TrayEvent event;
    event.kind = kind;
    event.button = button;
    event.state = state;
    event.x = 1810;
    event.y = 1060;
    event.rect = icon;
    on_tray_icon_event(app, event);
  }
  void press() { tray(ButtonState::Down); }
  void release() { tray(ButtonState::Up); }
  void click() {
    press();
    release();
  }
  // Sends the event alone; what the window itself reports about its focus is not changed.
  void focus_lost() { on_popover_window_event(app, window, {platform::WindowEventKind::FocusLost}); }
  void focus_gained() { on_popover_window_event(app, window, {platform::WindowEventKind::FocusGained}); }
  // Shown by a click and settled past the first 150 ms.
  void open() {
    click();
    ASSERT_TRUE(window.visible);
    advance(1s);
  }
};

TEST(PopoverTray, ALeftClickOpensThePopoverBesideTheIconWithTheFocus) {
  TrayFixture f;
  f.click();
  EXPECT_TRUE(f.window.visible);
  EXPECT_TRUE(f.window.is_focused().value());
  EXPECT_EQ(f.window.x, 1498);
  EXPECT_EQ(f.window.y, 552);
  ASSERT_TRUE(f.popover_state().anchor.has_value());
  EXPECT_DOUBLE_EQ(f.popover_state().anchor->x, 1800);
  // The release has used up the press, so the next click starts afresh.
  EXPECT_EQ(f.popover_state().press, TrayPress::None);
  EXPECT_EQ(f.told(), std::vector<std::string>{"popover-visibility true"});
}

TEST(PopoverTray, AClickOnTheOpenPopoverClosesItWhateverOrderTheFocusLossComesIn) {
  struct Order {
    const char* name;
    std::vector<const char*> steps;
  };
  // The click on the icon takes the focus from the popover; the window
  // manager may tell us before or after the button press, or not at all.
  const Order orders[] = {
      {"focus loss, then press and release", {"blur", "press", "release"}},
      {"press, focus loss, release", {"press", "blur", "release"}},
      {"press, release, focus loss", {"press", "release", "blur"}},
      {"no focus loss", {"press", "release"}},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    TrayFixture f;
    f.open();
    // Copied into a std::string so that == compares the text and not the pointers.
    for (std::string step : order.steps) {
      if (step == "blur") f.focus_lost();
      if (step == "press") f.press();
      if (step == "release") f.release();
      // Small steps keep the whole sequence well inside the quarter second after a focus-loss
      // hide, in which the release must not open the popover again.
      f.advance(10ms);
    }
    EXPECT_FALSE(f.window.visible);
    // Shown once and hidden once: the release after a focus-loss hide does
    // not hide (or tell the page) again.
    const std::vector<std::string> told = {"popover-visibility true", "popover-visibility false"};
    EXPECT_EQ(f.told(), told);
  }
}

// The wait ends at exactly 250 ms: a click at 249 ms is taken as the one that caused the focus
// loss and leaves the popover hidden.
TEST(PopoverTray, AClickReopensOnlyOnceAQuarterSecondHasPassedSinceAFocusLossHide) {
  const std::pair<std::chrono::milliseconds, bool> cases[] = {{249ms, false}, {250ms, true}};
  for (auto [wait, opens] : cases) {
    SCOPED_TRACE(wait.count());
    TrayFixture f;
    f.open();
    f.focus_lost();
    ASSERT_FALSE(f.window.visible);
    f.advance(wait);
    f.click();
    EXPECT_EQ(f.window.visible, opens);
  }
}

// The quarter-second wait belongs to focus-loss hides. After a hide by command no time passes here
// before the click, and it still opens the popover.
TEST(PopoverTray, AfterTheCommandHidesItTheNextClickOpensAtOnce) {
  TrayFixture f;
  CommandTable table;
  register_commands(table);
  f.open();
  EXPECT_EQ(test_support::run_command(f.app, table, "hide_popover").kind, platform::Answer::Kind::Null);
  ASSERT_FALSE(f.window.visible);
  f.click();
  EXPECT_TRUE(f.window.visible);
}

// Some releases come without a press, and then the current visibility decides: hidden opens,
// visible closes.
TEST(PopoverTray, AReleaseWithoutAPressDecidesFromTheStateAtTheRelease) {
  TrayFixture f;
  f.release();
  EXPECT_TRUE(f.window.visible);
  f.advance(1s);
  f.release();
  EXPECT_FALSE(f.window.visible);
}

// None of these events may set an anchor or leave a press behind, as a later release would act on
// them.
TEST(PopoverTray, OtherButtonsAndRepeatedPressesDoNothing) {
  TrayFixture f;
  f.tray(ButtonState::Down, MouseButton::Right);
  f.tray(ButtonState::Up, MouseButton::Right);
  f.tray(ButtonState::Down, MouseButton::Middle);
  f.tray(ButtonState::Up, MouseButton::Middle);
  f.tray(ButtonState::Down, MouseButton::Left, TrayEvent::Kind::Other);  // a double press
  EXPECT_TRUE(f.window.calls.empty());
  EXPECT_FALSE(f.popover_state().anchor.has_value());
  EXPECT_EQ(f.popover_state().press, TrayPress::None);
}

// A logical icon is multiplied by the monitor's scale: 900 x 2 = 1800. When the icon has no width
// or lies on no monitor, the anchor is the 2 x 2 square centred on the pointer, so 1810 - 1 = 1809
// and 1060 - 1 = 1059.
TEST(PopoverTray, TheAnchorIsTheIconOrTheSquareAroundThePointer) {
  using platform::Units;
  struct Case {
    const char* name;
    platform::TrayRect icon;
    double monitor_scale;
    Rect anchor;
  };
  const Case cases[] = {
      {"physical icon", {1800, 1050, 24, 24}, 1.0, {1800, 1050, 24, 24}},
      {"logical icon on a scale-2 monitor",
       {900, 525, 12, 12, Units::Logical, Units::Logical},
       2.0,
       {1800, 1050, 24, 24}},
      {"zero width", {1800, 1050, 0, 24}, 1.0, {1809, 1059, 2, 2}},
      {"centre on no monitor", {5000, 5000, 24, 24}, 1.0, {1809, 1059, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrayFixture f;
    f.desktop.fake_monitors().monitors[0].scale = c.monitor_scale;
    f.icon = c.icon;
    f.release();
    ASSERT_TRUE(f.popover_state().anchor.has_value());
    EXPECT_DOUBLE_EQ(f.popover_state().anchor->x, c.anchor.x);
    EXPECT_DOUBLE_EQ(f.popover_state().anchor->y, c.anchor.y);
    EXPECT_DOUBLE_EQ(f.popover_state().anchor->width, c.anchor.width);
    EXPECT_DOUBLE_EQ(f.popover_state().anchor->height, c.anchor.height);
  }
}

// A loss within the first 150 ms after a show is ignored, and at exactly 150 ms it hides. The time
// of hiding is recorded only when the loss really hid the window, since that time holds back the
// next click.
TEST(PopoverFocus, AFocusLossHidesOnlyOnceTheShowHasSettled) {
  const std::pair<std::chrono::milliseconds, bool> cases[] = {{0ms, true}, {149ms, true}, {150ms, false}};
  for (auto [after, stays] : cases) {
    SCOPED_TRACE(after.count());
    TrayFixture f;
    ASSERT_TRUE(show_popover_window(f.app).ok());
    f.advance(after);
    f.focus_lost();
    EXPECT_EQ(f.window.visible, stays);
    EXPECT_EQ(f.popover_state().hidden_at.has_value(), !stays);
  }
}

// A focus loss of another window and an unrelated event of the popover must both leave it open.
TEST(PopoverFocus, OnlyTheWindowLabelledPopoverIsWatched) {
  TrayFixture f;
  f.open();
  test_support::FakeWindow other("settings");
  on_popover_window_event(f.app, other, {platform::WindowEventKind::FocusLost});
  on_popover_window_event(f.app, f.window, {platform::WindowEventKind::Other});
  EXPECT_TRUE(f.window.visible);
}

// Repeated shows and hides are told again, and failed ones are not told at all. navigate_to_view
// shows the popover before it sends the view, whose payload is a JSON string and so has quotes.
TEST(PopoverVisibility, TheEventFollowsEveryShowAndHide) {
  TrayFixture f;
  ASSERT_TRUE(show_popover_window(f.app).ok());
  ASSERT_TRUE(show_popover_window(f.app).ok());
  ASSERT_TRUE(hide_popover_window(f.app).ok());
  ASSERT_TRUE(hide_popover_window(f.app).ok());  // hidden already: hidden again, told again
  navigate_to_view(f.app, "settings");
  f.window.fail(WindowOp::Show, "cannot show");
  EXPECT_EQ(show_popover_window(f.app).error().message, "cannot show");
  f.window.clear_failure(WindowOp::Show);
  f.window.fail(WindowOp::Hide, "cannot hide");
  EXPECT_EQ(hide_popover_window(f.app).error().message, "cannot hide");
  const std::vector<std::string> expected = {
      "popover-visibility true",  "popover-visibility true", "popover-visibility false",
      "popover-visibility false", "popover-visibility true", "navigate \"settings\"",
  };
  EXPECT_EQ(f.told(), expected);
}

// The focus is asked for last, so its failure is reported but undoes nothing.
TEST(PopoverVisibility, AFailedFocusIsReturnedWithTheWindowShownAndTheEventSent) {
  TrayFixture f;
  f.window.fail(WindowOp::Focus, "no focus");
  EXPECT_EQ(show_popover_window(f.app).error().message, "no focus");
  EXPECT_TRUE(f.window.visible);
  EXPECT_EQ(f.told(), std::vector<std::string>{"popover-visibility true"});
}

// Placing comes first, so an error there returns before the window is shown or the page is told.
TEST(PopoverVisibility, AShowThatCannotBePlacedShowsNothing) {
  TrayFixture f;
  f.desktop.fake_monitors().failure = "monitors gone";
  EXPECT_EQ(show_popover_window(f.app).error().message, "monitors gone");
  EXPECT_TRUE(f.window.calls.empty());
  EXPECT_TRUE(f.window.emitted.empty());
}

TEST(PopoverVisibility, WithNoMonitorThePopoverOpensWhereItStands) {
  TrayFixture f;
  f.desktop.fake_monitors().monitors.clear();
  ASSERT_TRUE(show_popover_window(f.app).ok());
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(f.window.calls, (std::vector<std::string>{"show", "focus"}));
}

TEST(PopoverVisibility, WithoutTheWindowEverythingFailsQuietly) {
  TrayFixture f;
  CommandTable table;
  register_commands(table);
  f.desktop.remove_window("popover");
  EXPECT_EQ(show_popover_window(f.app).error().message, "window not found");
  EXPECT_EQ(hide_popover_window(f.app).error().message, "window not found");
  EXPECT_EQ(test_support::run_command(f.app, table, "hide_popover").body, "window not found");
  f.click();  // nothing to do, nothing breaks
  // The press is cleared even though the click could not show anything, so it cannot affect a
  // later click.
  EXPECT_EQ(f.popover_state().press, TrayPress::None);
}

}  // namespace
}  // namespace dicewick::shell::popover
