/*
 * Checks where the popover is placed beside the tray icon, how fractions become whole pixels, and
 * the command that changes its size. place_popover reads the anchor and the requested size from
 * the popover state, picks a monitor, moves and resizes the window, and stores the result as the
 * placement. Tests therefore fill in monitors and state first and then compare the window, its
 * recorded calls and the stored placement. Anchors and windows are in physical pixels, requested
 * sizes in logical ones, and the monitor's scale links the two. The size command runs the same
 * placement after checking its arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/rounding.hpp"
#include "shell/popover/commands.hpp"
#include "shell/popover/placement.hpp"
#include "shell/popover/popover_call.hpp"
#include "shell/popover/popover_fixture.hpp"

namespace dicewick::shell::popover {
namespace {

using test_support::monitor_at;
using test_support::PopoverFixture;
using test_support::WindowOp;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Changes only the work area of the copy it receives; the monitor's full bounds and scale stay,
// and the space between the two stands for a panel.
platform::Monitor with_work_area(platform::Monitor m, std::int32_t x, std::int32_t y, std::uint32_t w,
                                 std::uint32_t h) {
  m.work_x = x;
  m.work_y = y;
  m.work_width = w;
  m.work_height = h;
  return m;
}

// A 1920 x 1080 monitor with a 40-pixel panel at the bottom.
platform::Monitor panel_bottom() { return platform::fake::make_monitor(); }

// The anchor and the expected position and size are physical pixels. The requested size is logical
// and is multiplied by the monitor's scale.
struct PlacementCase {
  const char* name;
  std::vector<platform::Monitor> monitors;
  Rect anchor;
  double requested_width, requested_height;
  std::int32_t x, y;
  std::uint32_t width, height;
};

// First row: the icon's centre is (1812, 1062) and the work area ends at y = 1040, so y = 1040 - 8
// - 480 = 552. Centring gives x = 1812 - 207 = 1605, which the right margin limits to 1920 - 8 -
// 414 = 1498. With the centre inside the work area the gap to the icon is 6 pixels instead: 900 -
// 6 - 480 = 414 above, 124 + 6 = 130 below.
TEST(PopoverPlacement, StandsBesideTheIconInsideTheWorkArea) {
  // One case a row: its numbers read as the rows of a table.
  // clang-format off
  const std::vector<PlacementCase> cases = {
      {"panel at the bottom: above the icon, pulled in from the right edge",
       {panel_bottom()}, {1800, 1050, 24, 24}, 414, 480, 1498, 552, 414, 480},
      {"panel at the right: beside it, centred on the icon's height",
       {with_work_area(monitor_at(0, 0, 1920, 1080), 0, 0, 1880, 1080)}, {1890, 500, 24, 24}, 414, 480,
       1458, 272, 414, 480},
      {"panel at the left",
       {with_work_area(monitor_at(0, 0, 1920, 1080), 40, 0, 1880, 1080)}, {8, 500, 24, 24}, 414, 480,
       48, 272, 414, 480},
      {"panel at the top: below it",
       {with_work_area(monitor_at(0, 0, 1920, 1080), 0, 40, 1920, 1040)}, {1800, 8, 24, 24}, 414, 480,
       1498, 48, 414, 480},
      {"icon inside the work area, lower half: 6 pixels above it, centred",
       {panel_bottom()}, {1000, 900, 24, 24}, 414, 480, 805, 414, 414, 480},
      {"icon inside the work area, upper half: 6 pixels below it",
       {panel_bottom()}, {1000, 100, 24, 24}, 414, 480, 805, 130, 414, 480},
      {"centre on the work area's right edge counts as inside",
       {with_work_area(monitor_at(0, 0, 1920, 1080), 0, 0, 1880, 1040)}, {1879, 499, 2, 2}, 414, 480,
       1458, 507, 414, 480},
      {"scale 1.25: sizes and margins scale, halves round away from zero",
       {with_work_area(monitor_at(0, 0, 2400, 1350, 1.25), 0, 0, 2400, 1300)}, {2250, 1312, 30, 30}, 414, 480,
       1873, 690, 518, 600},
      {"work area 300 high: the height leaves 8 pixels each side",
       {with_work_area(monitor_at(0, 0, 1920, 300), 0, 0, 1920, 300)}, {1800, 290, 24, 4}, 414, 480,
       1498, 8, 414, 284},
      {"work area too small for the window and its margins",
       {with_work_area(monitor_at(0, 0, 10, 10), 0, 0, 10, 10)}, {5, 5, 1, 1}, 414, 480, 8, 8, 0, 0},
      {"centre on no monitor: the primary one is used",
       {panel_bottom()}, {5000, 5000, 24, 24}, 414, 480, 1498, 552, 414, 480},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each row, so the recorded calls below belong to this placement alone.
    PopoverFixture f;
    f.desktop.fake_monitors().monitors = c.monitors;
    f.desktop.fake_monitors().primary_index = 0;
    f.popover_state().anchor = c.anchor;
    f.popover_state().requested_width = c.requested_width;
    f.popover_state().requested_height = c.requested_height;

    auto placed = place_popover(f.app);
    ASSERT_TRUE(placed.ok()) << placed.error().message;
    // The result has two layers: an error, or success with an optional placement that is empty
    // when there was nothing to place on.
    ASSERT_TRUE(placed.value().has_value());
    EXPECT_EQ(f.window.x, c.x);
    EXPECT_EQ(f.window.y, c.y);
    EXPECT_EQ(f.window.width, c.width);
    EXPECT_EQ(f.window.height, c.height);
    // The position is set before and again after the size, with the same numbers both times. The
    // order matters to the test of a failing resize, which expects the first move to have
    // happened.
    const std::vector<std::string> calls = {"position " + std::to_string(c.x) + "," + std::to_string(c.y),
                                            "size " + std::to_string(c.width) + "x" + std::to_string(c.height),
                                            "position " + std::to_string(c.x) + "," + std::to_string(c.y)};
    EXPECT_EQ(f.window.calls, calls);
  }
}

// At scale 1.25 the width is 414 x 1.25 = 517.5 and x is 2400 - 10 - 517.5 = 1872.5. The window
// itself gets 518 and 1873, but the stored placement keeps the fractions.
TEST(PopoverPlacement, StoresTheUnroundedWindowAndWhatItWasPlacedOn) {
  PopoverFixture f;
  f.desktop.fake_monitors().monitors = {with_work_area(monitor_at(0, 0, 2400, 1350, 1.25), 0, 0, 2400, 1300)};
  f.desktop.fake_monitors().primary_index = 0;
  f.popover_state().anchor = Rect{2250, 1312, 30, 30};

  ASSERT_TRUE(place_popover(f.app).ok());
  ASSERT_TRUE(f.popover_state().placement.has_value());
  const Placement& p = *f.popover_state().placement;
  EXPECT_DOUBLE_EQ(p.tray.x, 2250);
  EXPECT_DOUBLE_EQ(p.monitor.width, 2400);
  EXPECT_DOUBLE_EQ(p.work_area.height, 1300);
  EXPECT_DOUBLE_EQ(p.scale, 1.25);
  // The requested size stays logical in the placement. The test never sets it, so 414 is the
  // state's default.
  EXPECT_DOUBLE_EQ(p.requested_width, 414);
  EXPECT_DOUBLE_EQ(p.window.x, 1872.5);
  EXPECT_DOUBLE_EQ(p.window.y, 690);
  EXPECT_DOUBLE_EQ(p.window.width, 517.5);
  EXPECT_DOUBLE_EQ(p.window.height, 600);
}

// A monitor holds its left edge but not its right one: the first covers x from 0 to just under
// 1920, so a centre at exactly 1920 falls on the second. Its scale of 2 then applies, and the
// centred x of 1920 - 414 = 1506 is raised to the margin.
TEST(PopoverPlacement, CentreOnASharedEdgeBelongsToTheRightHandMonitor) {
  PopoverFixture f;
  f.desktop.fake_monitors().monitors = {monitor_at(0, 0, 1920, 1080, 1.0), monitor_at(1920, 0, 1920, 1080, 2.0)};
  f.desktop.fake_monitors().primary_index = 0;
  f.popover_state().anchor = Rect{1919, 500, 2, 2};  // centre x = 1920

  auto placed = place_popover(f.app);
  ASSERT_TRUE(placed.ok() && placed.value());
  EXPECT_DOUBLE_EQ(placed.value()->monitor.x, 1920);
  EXPECT_DOUBLE_EQ(placed.value()->scale, 2.0);
  EXPECT_EQ(f.window.x, 1936);  // the right-hand monitor's left margin, 8 x 2
}

// An icon without a value means that the tray knows no such icon, which differs from a rectangle
// query that fails.
struct UnanchoredCase {
  const char* name;
  std::optional<platform::TrayRect> icon;
  bool rect_query_fails;
  Rect tray;  // what the placement was made from
};

// Position and size carry their own units and are converted separately: 1850 x 2 = 3700 for a
// logical position, 20 x 2 = 40 for a logical size. A rectangle without width or with its centre
// off the monitors is not used.
TEST(PopoverPlacement, WithoutAnAnchorAsksTheIconOrFallsBackToTheBottomRightPixel) {
  using platform::Units;
  // The last pixel of the 3840 x 2160 monitor, as a 1 x 1 rectangle, stands in for the icon
  // whenever its own rectangle cannot be used.
  const Rect corner{3839, 2159, 1, 1};
  const std::vector<UnanchoredCase> cases = {
      {"icon reports physical pixels", platform::TrayRect{3700, 2100, 40, 40}, false, {3700, 2100, 40, 40}},
      {"icon reports logical pixels: times the primary scale",
       platform::TrayRect{1850, 1050, 20, 20, Units::Logical, Units::Logical},
       false,
       {3700, 2100, 40, 40}},
      {"logical size only",
       platform::TrayRect{3700, 2100, 20, 20, Units::Physical, Units::Logical},
       false,
       {3700, 2100, 40, 40}},
      {"zero width", platform::TrayRect{3700, 2100, 0, 40}, false, corner},
      {"centre on no monitor", platform::TrayRect{9000, 9000, 40, 40}, false, corner},
      {"no such icon", std::nullopt, false, corner},
      {"the rectangle query fails", platform::TrayRect{3700, 2100, 40, 40}, true, corner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PopoverFixture f;
    f.desktop.fake_monitors().monitors = {monitor_at(0, 0, 3840, 2160, 2.0)};
    f.desktop.fake_monitors().primary_index = 0;
    // Without an entry under this id the tray reports no icon, which is how that case is arranged.
    if (c.icon) f.desktop.fake_tray().rects[kTrayIconId] = *c.icon;
    if (c.rect_query_fails) f.desktop.fake_tray().rect_failure = "no geometry";

    auto placed = place_popover(f.app);
    ASSERT_TRUE(placed.ok() && placed.value());
    EXPECT_DOUBLE_EQ(placed.value()->tray.x, c.tray.x);
    EXPECT_DOUBLE_EQ(placed.value()->tray.y, c.tray.y);
    EXPECT_DOUBLE_EQ(placed.value()->tray.width, c.tray.width);
    EXPECT_DOUBLE_EQ(placed.value()->tray.height, c.tray.height);
    EXPECT_FALSE(f.popover_state().anchor.has_value());  // asked again next time
  }
}

// The fixture starts without monitors. That is not an error: the call succeeds with an empty
// placement and makes no window call, even though the icon reports a usable size.
TEST(PopoverPlacement, NoMonitorToPlaceOnLeavesTheWindowAlone) {
  PopoverFixture f;
  f.desktop.fake_tray().rects[kTrayIconId] = platform::TrayRect{10, 10, 24, 24};
  auto placed = place_popover(f.app);
  ASSERT_TRUE(placed.ok());
  EXPECT_FALSE(placed.value().has_value());
  EXPECT_TRUE(f.window.calls.empty());
  EXPECT_FALSE(f.popover_state().placement.has_value());

  f.popover_state().anchor = Rect{10, 10, 24, 24};  // an anchor does not help without monitors
  placed = place_popover(f.app);
  ASSERT_TRUE(placed.ok());
  EXPECT_FALSE(placed.value().has_value());
}

// Each case first places the popover successfully and then breaks one step of a second placement.
// The steps before the failure have taken effect, the later ones have not, and the stored
// placement is still the first one.
TEST(PopoverPlacement, AFailureStopsAtItsStepAndKeepsTheLastPlacement) {
  struct FailureCase {
    const char* name;
    std::function<void(PopoverFixture&)> arrange;
    std::string error;
    std::vector<std::string> calls;
  };
  const std::vector<FailureCase> cases = {
      {"monitor list", [](PopoverFixture& f) { f.desktop.fake_monitors().failure = "list broke"; }, "list broke", {}},
      {"primary monitor",
       [](PopoverFixture& f) { f.desktop.fake_monitors().primary_failure = "primary broke"; },
       "primary broke",
       {}},
      {"no window", [](PopoverFixture& f) { f.desktop.remove_window("popover"); }, "window not found", {}},
      {"move", [](PopoverFixture& f) { f.window.fail(WindowOp::SetPosition, "cannot move"); }, "cannot move", {}},
      {"resize",
       [](PopoverFixture& f) { f.window.fail(WindowOp::SetSize, "cannot resize"); },
       "cannot resize",
       {"position 805,130"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PopoverFixture f;
    f.desktop.fake_monitors().monitors = {panel_bottom()};
    f.desktop.fake_monitors().primary_index = 0;
    f.popover_state().anchor = Rect{1800, 1050, 24, 24};
    ASSERT_TRUE(place_popover(f.app).ok());
    const Placement before = *f.popover_state().placement;
    f.window.calls.clear();

    // A different anchor from the first, so an overwritten placement would show: its tray x would
    // be 1000 instead of 1800. This anchor leads to the position 805,130 in the resize case.
    f.popover_state().anchor = Rect{1000, 100, 24, 24};
    c.arrange(f);
    auto placed = place_popover(f.app);
    ASSERT_FALSE(placed.ok());
    EXPECT_EQ(placed.error().message, c.error);
    // That case has removed the window which f.window refers to, so its calls must not be read.
    if (c.name != std::string("no window")) {
      EXPECT_EQ(f.window.calls, c.calls);
    }
    EXPECT_DOUBLE_EQ(f.popover_state().placement->tray.x, before.tray.x);
  }
}

// Halves go away from zero, so -2.5 becomes -3, while truncation gives -2. Values outside the
// target's range stop at its nearest end: 3e9 fits the unsigned type but becomes 2147483647 in the
// signed one, and negative numbers become 0 when unsigned. NaN gives 0. The smallest signed value
// is written as a subtraction because 2147483648 does not fit a 32-bit int.
TEST(PopoverRounding, HalvesAwayFromZeroWithSaturation) {
  struct Case {
    double value;
    std::int32_t i32;
    std::uint32_t u32;
    std::int32_t truncated;
  };
  const Case cases[] = {
      {0.5, 1, 1, 0},
      {-0.5, -1, 0, 0},
      {2.5, 3, 3, 2},
      {-2.5, -3, 0, -2},
      {-1.7, -2, 0, -1},
      {517.5, 518, 518, 517},
      {5e-324, 0, 0, 0},
      {3e9, 2147483647, 3000000000u, 2147483647},
      {5e9, 2147483647, 4294967295u, 2147483647},
      {-3e9, -2147483647 - 1, 0, -2147483647 - 1},
      {kInf, 2147483647, 4294967295u, 2147483647},
      {-kInf, -2147483647 - 1, 0, -2147483647 - 1},
      {kNaN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(round_to_i32(c.value), c.i32);
    EXPECT_EQ(round_to_u32(c.value), c.u32);
    EXPECT_EQ(truncate_to_i32(c.value), c.truncated);
  }
}

struct SizeFixture : PopoverFixture {
  CommandTable table;
  SizeFixture() {
    register_commands(table);
    desktop.fake_monitors().monitors = {panel_bottom()};
    desktop.fake_monitors().primary_index = 0;
  }
  // Takes Json rather than doubles, so that a test can also pass a value of the wrong type.
  platform::Answer size(Json width, Json height) {
    return test_support::run_command(app, table, "set_popover_size", Json{{"width", width}, {"height", height}});
  }
};

// Zero, negative, infinite and NaN are tried in each dimension with the other one valid. NaN needs
// its own care, since it compares false with everything and a test for "at most zero" would let it
// through. A refusal touches neither the requested size nor the window.
TEST(SetPopoverSize, RefusesSizesThatAreNotPositiveAndFiniteAndKeepsTheOldOne) {
  const std::pair<double, double> refused[] = {{0, 480},    {414, 0},     {-1, 480},   {414, -1},
                                               {kInf, 480}, {414, -kInf}, {kNaN, 480}, {414, kNaN}};
  for (auto [width, height] : refused) {
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    SizeFixture f;
    auto answer = f.size(width, height);
    EXPECT_EQ(answer.kind, platform::Answer::Kind::Error);
    EXPECT_EQ(answer.body, kPopoverSizeError);
    EXPECT_DOUBLE_EQ(f.popover_state().requested_width, 414);
    EXPECT_DOUBLE_EQ(f.popover_state().requested_height, 480);
    EXPECT_TRUE(f.window.calls.empty());
  }
}

// The answer is what the window got, in whole logical pixels. At scale 1.25 a width of 414 becomes
// 518 physical pixels, and 518 / 1.25 = 414.4 is answered as 414. In a work area 300 high the two
// margins leave 300 - 16 = 284.
TEST(SetPopoverSize, AnswersTheLogicalSizeTheWindowGot) {
  struct Case {
    const char* name;
    platform::Monitor monitor;
    double width, height;
    const char* answer;
  };
  const Case cases[] = {
      {"fits", panel_bottom(), 562, 480, R"({"width":562.0,"height":480.0})"},
      {"scale 1.25 rounds back to the request", with_work_area(monitor_at(0, 0, 2400, 1350, 1.25), 0, 0, 2400, 1300),
       414, 480, R"({"width":414.0,"height":480.0})"},
      {"too tall for the work area", with_work_area(monitor_at(0, 0, 1920, 300), 0, 0, 1920, 300), 414, 480,
       R"({"width":414.0,"height":284.0})"},
      {"the smallest positive number passes", panel_bottom(), 5e-324, 480, R"({"width":0.0,"height":480.0})"},
      {"fractions round half away from zero", panel_bottom(), 414.5, 480.25, R"({"width":415.0,"height":480.0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SizeFixture f;
    f.desktop.fake_monitors().monitors = {c.monitor};
    auto answer = f.size(c.width, c.height);
    EXPECT_EQ(answer.kind, platform::Answer::Kind::Json);
    EXPECT_EQ(answer.body, c.answer);
    // The state keeps the width as requested, not as rounded or limited, so a later placement
    // starts from the caller's number: 414.5 here although 415 was answered.
    EXPECT_DOUBLE_EQ(f.popover_state().requested_width, c.width);
  }
}

// With nothing to place on, no window size exists to report, so the request comes back unrounded.
// The same 5e-324 is answered as 0.0 when there is a monitor.
TEST(SetPopoverSize, WithoutAMonitorAnswersTheNumbersItWasGiven) {
  SizeFixture f;
  f.desktop.fake_monitors().monitors.clear();
  auto answer = f.size(5e-324, 480.125);
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Json);
  EXPECT_EQ(answer.body, R"({"width":5e-324,"height":480.125})");
}

// The window's own error text is passed on as the answer. A placement is stored only after the
// resize has succeeded, so the state still has none.
TEST(SetPopoverSize, AFailingResizeIsTheErrorAndStoresNoPlacement) {
  SizeFixture f;
  f.window.fail(WindowOp::SetSize, "the window size must not be zero");
  auto answer = f.size(500, 500);
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Error);
  EXPECT_EQ(answer.body, "the window size must not be zero");
  EXPECT_FALSE(f.popover_state().placement.has_value());
}

// A missing or mistyped argument is refused with a text that names the command and the key, not
// with kPopoverSizeError, which is for numbers out of range.
TEST(SetPopoverSize, ArgumentsOfTheWrongShapeGetTheCommandLayersText) {
  SizeFixture f;
  auto missing = test_support::run_command(f.app, f.table, "set_popover_size", Json{{"width", 414}});
  EXPECT_EQ(missing.body, "command set_popover_size missing required key height");
  auto text = f.size("wide", 480);
  EXPECT_EQ(text.body,
            "invalid args `width` for command `set_popover_size`: invalid type: string \"wide\", expected f64");
}

}  // namespace
}  // namespace dicewick::shell::popover
