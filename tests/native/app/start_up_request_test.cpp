// The program's own command line: read during the setup step, held until
// links are ready, then judged once.
#include <gtest/gtest.h>

#include "app/managed_states.hpp"
#include "app/setup.hpp"
#include "links/links_state.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "shell/pending/pending.hpp"
#include "shell/shortcut/shortcut.hpp"

namespace dicewick::links {
namespace {

const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// Unlike the second-start tests, links are not marked ready here: setup has to do that itself and
// then judge the request it held.
class StartUpRequest : public ::testing::Test {
 protected:
  StartUpRequest() {
    app::install_states(app.states, app::managed_states());
    desktop.popover();
  }
  // The arguments come without the program's path, so the first one already belongs to the
  // request. Performance mode stays at its default, so a visible popover comes from the request.
  Status set_up(std::vector<std::string> args) {
    app::SetupInputs inputs;
    inputs.args = std::move(args);
    inputs.tray_icon_png = kPng;
    return app::setup_app(app, std::move(inputs));
  }
  std::string take() { return shell::pending::pending_roll_json(shell::pending::take_pending_roll(app)); }

  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
};

TEST_F(StartUpRequest, RollWordsOpenThePopoverWithAPendingRoll) {
  ASSERT_TRUE(set_up({"roll", "2d6"}));
  EXPECT_TRUE(desktop.popover().visible);
  EXPECT_EQ(take(), R"({"kind":"roll","expression":"2d6"})");
}

TEST_F(StartUpRequest, AMalformedLinkIsRecordedAndStartUpGoesOn) {
  // The three escapes decode to the UTF-8 form of a lone surrogate, U+D800, which is not valid
  // text. The recorded size is that of the link as typed: 16 bytes up to the last slash plus 9 for
  // the escapes make 25.
  ASSERT_TRUE(set_up({"dicewick://roll/%ED%A0%80"}));
  EXPECT_EQ(take(), R"({"kind":"not_understood"})");
  auto& links = app.states.get<Links>();
  EXPECT_TRUE(links.ready);
  EXPECT_EQ(links.last_error, (std::pair{LinkError::BadEncoding, std::size_t{25}}));
}

TEST_F(StartUpRequest, NoRequestLeavesThePopoverHidden) {
  ASSERT_TRUE(set_up({"-psn_0_42"}));
  EXPECT_FALSE(desktop.popover().visible);
  EXPECT_EQ(take(), "null");
}

TEST_F(StartUpRequest, TheDefaultMainShortcutIsRegistered) {
  ASSERT_TRUE(set_up({}));
  EXPECT_EQ(shell::shortcut::read_shortcut_status(app),
            (shell::shortcut::ShortcutStatus{shell::shortcut::ShortcutKind::Registered, "Alt+Shift+D"}));
  // A single grab means that the default was registered once and no other shortcut was taken with
  // it.
  EXPECT_EQ(desktop.fake_hotkeys().grabbed_count(), 1u);
}

}  // namespace
}  // namespace dicewick::links
