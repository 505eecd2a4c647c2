/*
 * Pins the JSON that the get_diagnostics command answers with, down to member order and number
 * spelling. The fixture joins a fake desktop, an app with its managed states and a command table;
 * a test changes that state, then run() dispatches the command and hands back its answer. One test
 * skips the command and passes a filled Diagnostics to diagnostics_json, to check how unusual
 * numbers and names are written.
 */
#include "app/diagnostics_commands.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "app/commands.hpp"
#include "app/managed_states.hpp"
#include "app/manifest.hpp"
#include "links/link_handling.hpp"
#include "links/link_request.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "runtime/commands.hpp"
#include "shell/popover/placement.hpp"

namespace dicewick::app {
namespace {

// A std::string, so that + can join it with the raw literals of the expected JSON.
const std::string kVersion(manifest::kVersion);

class GetDiagnostics : public ::testing::Test {
 protected:
  GetDiagnostics() {
    install_states(app.states, managed_states());
    register_diagnostics_commands(table);
    desktop.popover();
  }
  platform::Answer run() {
    // Starts as an error with its own text, so a command that does not call its responder is
    // noticed by the body.
    platform::Answer answer{platform::Answer::Kind::Error, "unanswered"};
    platform::Call call;
    call.name = "get_diagnostics";
    // Captures the local by reference and run() returns it right after the dispatch, so the
    // command has to answer before dispatch_command returns.
    call.responder = std::make_shared<platform::Responder>([&](platform::Answer a) { answer = std::move(a); });
    EXPECT_TRUE(runtime::dispatch_command(app, table, std::move(call)));
    return answer;
  }
  // Two monitors side by side; the second has no name and no panel.
  void two_monitors() {
    auto& monitors = desktop.fake_monitors();
    monitors.monitors = {platform::fake::make_monitor(0, 0, 1.25), platform::fake::make_monitor(1920, 0, 1.0)};
    monitors.monitors[1].name.reset();
    // Equal to the full height, so this monitor's work area matches its bounds; the first one
    // keeps 1040 of 1080.
    monitors.monitors[1].work_height = 1080;
    monitors.primary_index = 0;
  }

  // Declared before app, which is built from it: members are initialised in declaration order.
  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
  CommandTable table;
};

TEST_F(GetDiagnostics, BeforeAnyPlacementOnlyTheRequestedSizeIsKnown) {
  const auto answer = run();
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Json);
  EXPECT_EQ(answer.body,
            R"({"platform":"linux","appVersion":")" + kVersion +
                R"(","tray":null,"monitor":null,"workArea":null,"scale":null,"requested":[414.0,480.0],)"
                R"("placement":null,"monitors":[],"shortcut":{"kind":"invalid","accelerator":""},"lastLink":null})");
}

TEST_F(GetDiagnostics, AfterAPlacementAndAFailedLink) {
  two_monitors();
  shell::shortcut::set_main_shortcut(app, "Alt+Shift+D");
  {
    auto& popover = app.states.get<shell::popover::PopoverState>();
    // The icon's top, 1050, lies below the first work area's bottom at 1040, as with an icon
    // inside a bottom panel.
    popover.anchor = Rect{1890, 1050, 24, 24};
  }
  ASSERT_TRUE(shell::popover::place_popover(app).ok());
  // A request that arrives before links are ready is held, so start-up is released before the link
  // is handled; a held link would leave no failure to report.
  links::release_start_up_request(app);
  // 25 bytes: 11 for the scheme and slashes, 10 for the action, 4 for the rest. This is the length
  // expected in lastLink.
  const std::vector<std::string> args = {"dicewick://frobnicate/2d6"};
  links::handle_link_request(app, *links::request::parse_link_request(args), links::request::request_length(args));

  // Scale 1.25: 414 x 480 is 517.5 x 600; the icon is below the work area,
  // so the window stands above it, clamped 8 x 1.25 inside the right edge.
  EXPECT_EQ(run().body,
            R"({"platform":"linux","appVersion":")" + kVersion +
                R"(","tray":{"x":1890.0,"y":1050.0,"width":24.0,"height":24.0},)"
                R"("monitor":{"x":0.0,"y":0.0,"width":1920.0,"height":1080.0},)"
                R"("workArea":{"x":0.0,"y":0.0,"width":1920.0,"height":1040.0},"scale":1.25,"requested":[414.0,480.0],)"
                R"("placement":{"x":1392.5,"y":430.0,"width":517.5,"height":600.0},)"
                R"("monitors":[{"name":"fake-0-0","bounds":{"x":0.0,"y":0.0,"width":1920.0,"height":1080.0},)"
                R"("workArea":{"x":0.0,"y":0.0,"width":1920.0,"height":1040.0},"scale":1.25},)"
                R"({"name":null,"bounds":{"x":1920.0,"y":0.0,"width":1920.0,"height":1080.0},)"
                R"("workArea":{"x":1920.0,"y":0.0,"width":1920.0,"height":1080.0},"scale":1.0}],)"
                R"("shortcut":{"kind":"registered","accelerator":"Alt+Shift+D"},)"
                R"("lastLink":{"reason":"unknown_action","length":25}})");
}

TEST_F(GetDiagnostics, ReportsTheLatestFailureAndTheCurrentRequestedSize) {
  {
    auto& popover = app.states.get<shell::popover::PopoverState>();
    popover.requested_width = 562;
    // Has no finite decimal form, so the expected 0.3333333333333333 also pins how many digits are
    // written.
    popover.requested_height = 1.0 / 3.0;
  }
  {
    auto& links = app.states.get<links::Links>();
    links.last_error = {links::LinkError::UnknownArguments, 4096};
  }
  const auto body = run().body;
  EXPECT_NE(body.find(R"("requested":[562.0,0.3333333333333333])"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("lastLink":{"reason":"unknown_arguments","length":4096}})"), std::string::npos) << body;
}

// JSON has no spelling for infinity or NaN, so they become null, which for scale is the same text
// as an unset value. Finite whole numbers keep a trailing .0, while 1e21 stays in exponent form.
TEST(DiagnosticsJson, WritesNonFiniteNumbersAsNullAndEscapesNames) {
  Diagnostics d;
  d.app_version = "1.0.1";
  d.requested_width = std::numeric_limits<double>::infinity();
  d.requested_height = 480;
  d.scale = std::numeric_limits<double>::quiet_NaN();
  d.tray = Rect{std::numeric_limits<double>::quiet_NaN(), -0.5, 1e21, 3};
  // The expected text is a raw literal, so the backslashes there are the JSON escapes themselves:
  // the quotes, the backslash and the newline must each come out escaped.
  d.monitors = {MonitorInfo{"Dell \"U2720Q\"\\\n", Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1}, 2.0}};
  d.shortcut = {shell::shortcut::ShortcutKind::Reserved, "Alt+F4"};
  EXPECT_EQ(diagnostics_json(d),
            R"({"platform":"linux","appVersion":"1.0.1","tray":{"x":null,"y":-0.5,"width":1e21,"height":3.0},)"
            R"("monitor":null,"workArea":null,"scale":null,"requested":[null,480.0],"placement":null,)"
            R"("monitors":[{"name":"Dell \"U2720Q\"\\\n","bounds":{"x":0.0,"y":0.0,"width":1.0,"height":1.0},)"
            R"("workArea":{"x":0.0,"y":0.0,"width":1.0,"height":1.0},"scale":2.0}],)"
            R"("shortcut":{"kind":"reserved","accelerator":"Alt+F4"},"lastLink":null})");
}

TEST_F(GetDiagnostics, AMonitorListErrorIsTheAnswer) {
  // The list is filled first, so the error cannot come from having no monitors; an empty list is a
  // normal answer.
  two_monitors();
  desktop.fake_monitors().failure = "the display connection is gone";
  const auto answer = run();
  EXPECT_EQ(answer.kind, platform::Answer::Kind::Error);
  EXPECT_EQ(answer.body, "the display connection is gone");
}

}  // namespace
}  // namespace dicewick::app
