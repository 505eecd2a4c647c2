/*
 * Checks how an open file or colour picker keeps the popover from hiding when it loses the focus.
 * Opening a picker stores a record and starts a watchdog timer; focus events, the close command,
 * the watchdog and a delayed check after closing then decide whether the popover stays. The
 * fixture drives all of these through the same app, so the record, the window's visibility and the
 * timers are read after each step. Time moves only when a test advances it, which lets the limits
 * be tested to the millisecond.
 */
#include <gtest/gtest.h>

#include "shell/picker/guard.hpp"
#include "shell/popover/events.hpp"
#include "shell/popover/popover_call.hpp"
#include "shell/popover/popover_fixture.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::picker {
namespace {

using namespace std::chrono_literals;

// The popover shown and settled, with the picker command in a table.
struct PickerFixture : test_support::PopoverFixture {
  CommandTable table;

  // The monitor must be set before the show, which places the window on it. The second that
  // follows takes the popover past its settling time, during which a focus loss would be ignored
  // whether or not a picker was open.
  PickerFixture() {
    register_commands(table);
    desktop.fake_monitors().monitors = {test_support::monitor_at(0, 0, 1920, 1080)};
    desktop.fake_monitors().primary_index = 0;
    EXPECT_TRUE(popover::show_popover_window(app).ok());
    advance(1s);
  }
  platform::Answer picker(Json args) { return test_support::run_command(app, table, "set_picker_open", args); }
  void open(const char* kind) {
    EXPECT_EQ(picker({{"open", true}, {"kind", kind}}).kind, platform::Answer::Kind::Null);
  }
  void close() { EXPECT_EQ(picker({{"open", false}}).kind, platform::Answer::Kind::Null); }
  // The picker takes the focus: the window manager tells the popover.
  void blur() {
    // Both steps are needed: this changes what the window reports when asked for its focus, and
    // the event below is what the popover code reacts to.
    window.lose_focus();
    popover::on_popover_window_event(app, window, {platform::WindowEventKind::FocusLost});
  }
  void focus_back() {
    ASSERT_TRUE(window.focus().ok());
    popover::on_popover_window_event(app, window, {platform::WindowEventKind::FocusGained});
  }
  // Counts timers not yet fired, so a test can tell whether a step started one.
  std::size_t timers() { return desktop.fake_loop().pending_timers(); }
};

// A file dialog excuses a single round trip of the focus. The loss marks the record as blurred,
// the return removes it, and the next loss hides the popover as usual.
TEST(PickerGuard, AFileDialogKeepsThePopoverThroughOneFocusLoss) {
  PickerFixture f;
  f.open("file");
  f.blur();
  EXPECT_TRUE(f.window.visible);
  ASSERT_TRUE(f.picker_state().record.has_value());
  EXPECT_TRUE(f.picker_state().record->blurred);

  f.focus_back();  // the dialog closed and gave the focus back
  EXPECT_FALSE(f.picker_state().record.has_value());
  f.blur();
  EXPECT_FALSE(f.window.visible);
}

// Closing a blurred file picker gives the popover the focus itself, so it is still visible 400 ms
// later.
TEST(PickerGuard, AFileDialogClosedWithoutGivingTheFocusBackLeavesThePopoverFocused) {
  PickerFixture f;
  f.open("file");
  f.blur();
  f.close();  // a file was chosen; the window manager handed the focus to no one
  EXPECT_TRUE(f.window.is_focused().value());
  f.advance(400ms);
  EXPECT_TRUE(f.window.visible);
}

// Closing a blurred colour picker does not hide the popover at once but starts a check 400 ms
// later. The check hides it unless a new picker has opened or the popover has the focus by then.
TEST(PickerGuard, AColourPickerClosedWithoutTheFocusHidesThePopoverLater) {
  struct Case {
    const char* name;
    bool reopen;     // another picker opens before the check
    bool refocused;  // the popover has the focus at the check
    bool hides;
  };
  const Case cases[] = {
      {"nothing new opened", false, false, true},
      {"another picker opened meanwhile", true, false, false},
      {"the popover has the focus again", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickerFixture f;
    f.open("color");
    f.blur();
    f.focus_back();
    ASSERT_TRUE(f.picker_state().record.has_value());  // a colour picker's record stays
    // A second loss is tolerated too, unlike with a file dialog, because the record outlived the
    // return of the focus.
    f.blur();
    ASSERT_TRUE(f.window.visible);
    f.close();
    f.advance(399ms);
    EXPECT_TRUE(f.window.visible);
    if (c.reopen) f.open("file");
    if (c.refocused) {
      // Only the window's own state changes here and no event is sent, so the check has to ask the
      // window whether it is focused.
      ASSERT_TRUE(f.window.focus().ok());
    }
    f.advance(1ms);
    EXPECT_EQ(f.window.visible, !c.hides);
  }
}

// Opening adds one timer, the watchdog. The count stays the same after the close, so closing
// neither starts a check nor removes the watchdog, which later has to find that its picker is
// gone.
TEST(PickerGuard, AClosedPickerThatNeverLostTheFocusStartsNoCheck) {
  PickerFixture f;
  const std::size_t before = f.timers();
  f.close();  // nothing recorded
  f.open("color");
  const std::size_t with_watchdog = f.timers();
  f.close();  // recorded, never blurred
  EXPECT_EQ(with_watchdog, before + 1);
  EXPECT_EQ(f.timers(), with_watchdog);
}

// The command still answers Null, but no record is stored, the generation stays 0 and no watchdog
// starts.
TEST(PickerGuard, AnOpenWhileThePopoverIsHiddenRecordsNothing) {
  PickerFixture f;
  ASSERT_TRUE(popover::hide_popover_window(f.app).ok());
  const std::size_t before = f.timers();
  f.open("file");
  EXPECT_FALSE(f.picker_state().record.has_value());
  EXPECT_EQ(f.picker_state().generation, 0u);
  EXPECT_EQ(f.timers(), before);
}

// A colour picker may last 30 s and a file dialog 60 s. With the focus away, the popover is still
// there 1 ms before the limit and is hidden, its record dropped, when the limit is reached.
TEST(PickerGuard, TheWatchdogEndsAPickerThatOutlivesItsLimit) {
  struct Case {
    const char* kind;
    std::chrono::milliseconds limit;
  };
  for (const Case& c : {Case{"color", 30s}, Case{"file", 60s}}) {
    SCOPED_TRACE(c.kind);
    PickerFixture f;
    f.open(c.kind);
    f.blur();
    f.advance(c.limit - 1ms);
    EXPECT_TRUE(f.window.visible);
    f.advance(1ms);
    EXPECT_FALSE(f.window.visible);
    EXPECT_FALSE(f.picker_state().record.has_value());
  }
}

// The limit also holds without the timer: a loss at 29999 ms is excused, while one at 30000 ms
// hides the popover directly.
TEST(PickerGuard, AFocusLossPastTheLimitHidesAtOnce) {
  const std::pair<std::chrono::milliseconds, bool> cases[] = {{29999ms, true}, {30000ms, false}};
  for (auto [after, stays] : cases) {
    SCOPED_TRACE(after.count());
    PickerFixture f;
    f.open("color");
    f.desktop.fake_clock().advance(after);  // the clock alone: no watchdog fires
    f.blur();
    EXPECT_EQ(f.window.visible, stays);
  }
}

// Opening a second picker does not cancel the first watchdog, so that timer must recognise that it
// is out of date. The generation counts the pickers opened, here 2, and tells them apart.
TEST(PickerGuard, AnOlderWatchdogDoesNothing) {
  PickerFixture f;
  f.open("color");  // its watchdog is due at 30 s
  f.advance(10s);
  f.open("file");  // due at 70 s
  f.blur();
  f.advance(20s);  // the first watchdog fires and finds a newer picker
  EXPECT_TRUE(f.window.visible);
  ASSERT_TRUE(f.picker_state().record.has_value());
  EXPECT_EQ(f.picker_state().record->kind, PickerKind::File);
  EXPECT_EQ(f.picker_state().generation, 2u);
}

// A picker cannot outlive the popover it belongs to: hiding drops the record, whereas a show of an
// already visible popover must not disturb an open picker.
TEST(PickerGuard, HidingOrShowingFromHiddenForgetsThePicker) {
  PickerFixture f;
  f.open("file");
  ASSERT_TRUE(popover::hide_popover_window(f.app).ok());
  EXPECT_FALSE(f.picker_state().record.has_value());

  ASSERT_TRUE(popover::show_popover_window(f.app).ok());
  f.open("file");
  ASSERT_TRUE(popover::show_popover_window(f.app).ok());  // already visible: kept
  EXPECT_TRUE(f.picker_state().record.has_value());
}

// A missing kind and a null kind both mean a file dialog, but open is required. A refused call
// must leave no record behind.
TEST(PickerGuard, TheCommandReadsItsArgumentsLikeEveryCommand) {
  PickerFixture f;
  struct Case {
    Json args;
    platform::Answer::Kind kind;
    std::string body;
    std::optional<PickerKind> recorded;
  };
  const std::vector<Case> cases = {
      {{{"open", true}}, platform::Answer::Kind::Null, "null", PickerKind::File},
      {{{"open", true}, {"kind", nullptr}}, platform::Answer::Kind::Null, "null", PickerKind::File},
      {{{"open", true}, {"kind", "color"}}, platform::Answer::Kind::Null, "null", PickerKind::Color},
      {{{"kind", "file"}},
       platform::Answer::Kind::Error,
       "command set_picker_open missing required key open",
       std::nullopt},
      {{{"open", true}, {"kind", "colour"}},
       platform::Answer::Kind::Error,
       "invalid args `kind` for command `set_picker_open`: unknown variant `colour`, expected `file` or `color`",
       std::nullopt},
      {{{"open", "yes"}},
       platform::Answer::Kind::Error,
       "invalid args `open` for command `set_picker_open`: invalid type: string \"yes\", expected a boolean",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // One fixture serves all the cases, so a record left by an accepted call would make a later
    // refused one look as if it had stored something.
    clear_picker_record(f.app);
    auto answer = f.picker(c.args);
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.body, c.body);
    // Stops the test on a mismatch, since the record is dereferenced below.
    ASSERT_EQ(f.picker_state().record.has_value(), c.recorded.has_value());
    if (c.recorded) {
      EXPECT_EQ(f.picker_state().record->kind, *c.recorded);
    }
  }
}

}  // namespace
}  // namespace dicewick::shell::picker
