/*
 * Drives the main shortcut and the favourites' shortcuts against a fake desktop, and checks both
 * what the calls return and which hot keys end up grabbed. Both kinds of shortcut work on the same
 * fake hot keys through one App, so the order of calls in a test decides who holds a combination.
 * Combinations are looked up by the id that id_of derives from their text, so spelling does not
 * matter there. The command helper goes through a dispatch table, while sync calls its function
 * directly.
 */
#include "shell/shortcut/shortcut.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "persist/records_fwd.hpp"
#include "platform/accelerator.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "shell/favorite_shortcuts/favorite_shortcuts.hpp"
#include "shell/pending/pending.hpp"
#include "shell/picker/state.hpp"
#include "shell/popover/state.hpp"

namespace dicewick::shell::shortcut {
namespace {

using favorite_shortcuts::FavoriteShortcuts;
using platform::KeyState;

// Text that does not parse marks the test as failed and yields 0. EXPECT_TRUE is used because
// ASSERT_TRUE cannot stand in a function that returns a value.
platform::HotKeyId id_of(std::string_view text) {
  auto combination = platform::accelerator::parse_accelerator(text);
  EXPECT_TRUE(combination) << text;
  return combination ? platform::accelerator::hotkey_id(*combination) : 0;
}

// The name follows from the id and the expression is fixed, since the tests tell favourites apart
// by id and shortcut alone. nullopt means no shortcut, which is a different input from a blank
// string.
persist::Favorite favorite(std::string id, std::optional<std::string> shortcut) {
  persist::Favorite f;
  f.id = std::move(id);
  f.name = "Favourite " + f.id;
  f.expression = "1d20";
  f.shortcut = std::move(shortcut);
  return f;
}

std::string kind_of(AcceleratorClass found) {
  switch (found.kind) {
    case AcceleratorClass::Kind::Valid: return "valid";
    case AcceleratorClass::Kind::Invalid: return "invalid";
    case AcceleratorClass::Kind::Reserved: return "reserved";
  }
  // Reached only by a value outside the three kinds; "?" matches no expected word, so the
  // comparison would fail.
  return "?";
}

// Each test gets a fresh desktop and App, so nothing registered in one carries over to the next.
// The states are managed in the constructor because favorites() and the code under test fetch them
// from app.states.
class Shortcuts : public ::testing::Test {
 protected:
  Shortcuts() {
    app.states.manage(std::make_shared<ShortcutState>(), "ShortcutState");
    app.states.manage(std::make_shared<FavoriteShortcuts>(), "FavoriteShortcuts");
    app.states.manage(std::make_shared<pending::PendingRolls>(), "PendingRolls");
    // Showing the popover places it and clears the picker record.
    app.states.manage(std::make_shared<shell::popover::PopoverState>(), "PopoverState");
    app.states.manage(std::make_shared<shell::picker::PickerState>(), "PickerState");
    desktop.popover();  // the hidden popover window
  }
  platform::fake::FakeHotKeys& keys() { return desktop.fake_hotkeys(); }
  FavoriteShortcuts& favorites() { return app.states.get<FavoriteShortcuts>(); }
  std::vector<std::string> sync(const std::vector<persist::Favorite>& list) {
    return favorite_shortcuts::sync_favorite_shortcuts(app, list);
  }
  // Builds a new table for each call; what has to last between calls lives in app.states. The
  // responder writes to a local by reference, so this helper suits commands that answer before
  // dispatch_command returns.
  platform::Answer command(const std::string& name, Json args) {
    CommandTable table;
    register_commands(table);
    favorite_shortcuts::register_commands(table);
    platform::Answer answer;
    platform::Call call;
    call.name = name;
    call.args = std::move(args);
    call.responder = std::make_shared<platform::Responder>([&](platform::Answer a) { answer = std::move(a); });
    EXPECT_TRUE(runtime::dispatch_command(app, table, std::move(call)));
    return answer;
  }
  std::string check(const std::string& id, const std::string& accelerator) {
    return command("check_favorite_shortcut", Json{{"id", id}, {"accelerator", accelerator}}).body;
  }

  // Declared before app, which is constructed from it; members are destroyed in reverse order, so
  // the desktop outlives the App.
  platform::fake::FakeDesktop desktop;
  App app{desktop, {}};
};

// Shift alone is not enough of a modifier: Shift+D is invalid while Alt+Shift+D is valid. Case,
// blanks around the parts and other names for a key (Ctrl, KeyR, Digit7) do not matter. The
// reserved check looks at the whole combination, so Control+C is reserved but Control+Shift+C is
// not.
TEST_F(Shortcuts, Classification) {
  const std::pair<std::string, std::string> cases[] = {
      {"Alt+Shift+D", "valid"},
      {"  alt + shift + d\t", "valid"},
      {"Shift+D", "invalid"},
      {"D", "invalid"},
      {"Shift", "invalid"},
      {"Control+Alt", "invalid"},
      {"", "invalid"},
      {"Control+", "invalid"},
      {"+D", "invalid"},
      {"Control+D+E", "invalid"},
      {"Control+F13", "invalid"},
      {"Control+Plus", "invalid"},
      {"Hyper+D", "invalid"},
      {"Control+C", "reserved"},
      {"control+c", "reserved"},
      {"Ctrl+C", "reserved"},
      {"Control+Shift+C", "valid"},
      {"Alt+Control+Delete", "reserved"},
      {"Alt+F4", "reserved"},
      {"Alt+Tab", "reserved"},
      {"Meta+L", "reserved"},
      {"Super+Tab", "reserved"},
      {"Super+KeyR", "reserved"},
      {"Control+Shift+K", "valid"},
      {"Alt+Up", "valid"},
      {"Super+/", "valid"},
      {"Control+Alt+F5", "valid"},
      {"Control+Alt+F12", "valid"},
      {"Alt+-", "valid"},
      {"Control+=", "valid"},
      {"Control+,", "valid"},
      {"Control+.", "valid"},
      {"Control+Space", "valid"},
      {"Control+PageDown", "valid"},
      {"Alt+Digit7", "valid"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(kind_of(classify_accelerator(text)), expected) << text;

  // Different spellings of one combination share one hot-key id.
  EXPECT_EQ(classify_accelerator("Shift+Alt+KeyD").id, classify_accelerator("Alt+Shift+D").id);
  EXPECT_EQ(classify_accelerator("Alt+ArrowUp").id, classify_accelerator("alt+up").id);
  // The id covers the modifiers as well as the key, and the digit 1 must not share an id with the
  // function key F1.
  EXPECT_NE(classify_accelerator("Alt+Shift+D").id, classify_accelerator("Alt+D").id);
  EXPECT_NE(classify_accelerator("Alt+1").id, classify_accelerator("Alt+F1").id);
}

// The second text differs only in case and order, so it names the combination already held: no new
// grab and no release. The status shows the normalised text Alt+Shift+D, not what was typed.
TEST_F(Shortcuts, SettingTheSameCombinationAgainRegistersNothing) {
  EXPECT_EQ(set_main_shortcut(app, "Alt+Shift+D"), (ShortcutStatus{ShortcutKind::Registered, "Alt+Shift+D"}));
  // The baseline is taken after the first call, so only attempts made by the second one count.
  const auto attempts = keys().grab_attempts.size();
  EXPECT_EQ(set_main_shortcut(app, "shift+ALT+d"), (ShortcutStatus{ShortcutKind::Registered, "Alt+Shift+D"}));
  EXPECT_EQ(keys().grab_attempts.size(), attempts);
  EXPECT_TRUE(keys().releases.empty());
  EXPECT_EQ(read_shortcut_status(app), (ShortcutStatus{ShortcutKind::Registered, "Alt+Shift+D"}));
}

// Two values part ways after a failure: read_shortcut_status gives the failed kind with the
// attempted text, while current_main_accelerator and the grabbed hot key stay with the last
// combination that worked. The old key is checked after each attempt, so a change that released it
// without restoring it would be caught.
TEST_F(Shortcuts, AFailedChangeKeepsTheOldMainShortcut) {
  ASSERT_EQ(set_main_shortcut(app, "Alt+Shift+D").kind, ShortcutKind::Registered);
  keys().held_elsewhere.insert(id_of("Control+Alt+K"));
  // Has to run before the attempts: f1 holding Control+Alt+J is what makes the second one a
  // conflict.
  sync({favorite("f1", "Control+Alt+J")});

  const std::pair<std::string, ShortcutKind> attempts[] = {
      {"Control+Alt+K", ShortcutKind::Conflict},  // another program holds it
      {"Control+Alt+J", ShortcutKind::Conflict},  // a favourite has it
      {"Control+V", ShortcutKind::Reserved},
      {"Shift+Q", ShortcutKind::Invalid},
  };
  for (const auto& [text, kind] : attempts) {
    EXPECT_EQ(set_main_shortcut(app, text), (ShortcutStatus{kind, text}));
    EXPECT_EQ(read_shortcut_status(app), (ShortcutStatus{kind, text})) << "the status reports the failed attempt";
    EXPECT_EQ(current_main_accelerator(app), "Alt+Shift+D");
    EXPECT_TRUE(keys().grabbed(id_of("Alt+Shift+D")));
  }
}

TEST_F(Shortcuts, ChangingTheMainShortcutFreesTheOldOne) {
  ASSERT_EQ(set_main_shortcut(app, "Alt+Shift+D").kind, ShortcutKind::Registered);
  // The main shortcut already holds Alt+Shift+D, so "old" cannot have it, while Control+Alt+R is
  // free for "new".
  sync({favorite("old", "Alt+Shift+D"), favorite("new", "Control+Alt+R")});
  EXPECT_EQ(favorites().unavailable, std::vector<std::string>{"old"});

  // Clearing earlier events makes the count below cover the change of the main shortcut alone.
  desktop.popover().emitted.clear();
  // No sync follows this call in the test: changing the main shortcut itself hands the freed
  // combination to the waiting favourite and tells the popover that the list of unavailable
  // favourites is now empty.
  EXPECT_EQ(set_main_shortcut(app, "Control+Alt+M").kind, ShortcutKind::Registered);
  EXPECT_TRUE(keys().grabbed(id_of("Control+Alt+M")));
  EXPECT_EQ(favorites().unavailable, std::vector<std::string>{});
  EXPECT_TRUE(keys().grabbed(id_of("Alt+Shift+D"))) << "the favourite that wanted the old main shortcut has it now";
  ASSERT_EQ(desktop.popover().emitted.size(), 1u);
  EXPECT_EQ(desktop.popover().emitted[0].event, "favorite-shortcuts-unavailable");
  EXPECT_EQ(desktop.popover().emitted[0].payload, "[]");

  // Control+Alt+M now belongs to the main shortcut, so the favourite asking for it is the one
  // refused.
  sync({favorite("old", "Alt+Shift+D"), favorite("new", "Control+Alt+R"), favorite("main", "Control+Alt+M")});
  EXPECT_EQ(favorites().unavailable, std::vector<std::string>{"main"});
}

// The letters run from A for f0 to U for f20. These 21 combinations do not clash, so only the
// limit of twenty can refuse one.
TEST_F(Shortcuts, OnlyTheFirstTwentyDistinctFavouritesGetShortcuts) {
  std::vector<persist::Favorite> list;
  for (int i = 0; i < 21; ++i)
    list.push_back(favorite("f" + std::to_string(i), "Control+Alt+" + std::string(1, char('A' + i))));
  EXPECT_EQ(sync(list), std::vector<std::string>{"f20"});
  EXPECT_EQ(keys().grabbed_count(), 20u);
  EXPECT_FALSE(keys().grabbed(id_of("Control+Alt+U")));

  // Moving a registered favourite to place 21 takes its shortcut away.
  std::rotate(list.begin(), list.begin() + 1, list.end());
  // After the rotation f1 to f20 fill the twenty places and f0 stands last. A is given up and U is
  // taken, which keeps the count at 20: places follow the list order, not who registered first.
  EXPECT_EQ(sync(list), std::vector<std::string>{"f0"});
  EXPECT_FALSE(keys().grabbed(id_of("Control+Alt+A")));
  EXPECT_TRUE(keys().grabbed(id_of("Control+Alt+U")));
  EXPECT_EQ(keys().grabbed_count(), 20u);
}

TEST_F(Shortcuts, WhoGetsAShortcutAndWhoDoesNot) {
  keys().held_elsewhere.insert(id_of("Alt+H"));
  set_main_shortcut(app, "Alt+Shift+D");
  const std::vector<persist::Favorite> list{
      favorite("first", "Alt+1"),      favorite("second", "alt+1"),  // same combination, later: unavailable
      favorite("blank", "   "),                                      // no shortcut at all
      favorite("none", std::nullopt),  favorite("main", "Shift+Alt+D"), favorite("held", "Alt+H"),
      favorite("reserved", "Alt+F4"),  favorite("bad", "Shift+2"),      favorite("first", "Alt+3"),  // an id met before
      favorite("trimmed", "  Alt+4 "),
  };
  // The refused ids come in list order. "first" is both here and among the registered ones: its
  // second entry is refused, but the earlier Alt+1 stays.
  EXPECT_EQ(sync(list), (std::vector<std::string>{"second", "main", "held", "reserved", "bad", "first"}));
  EXPECT_EQ(favorites().registered,
            (std::vector<favorite_shortcuts::Binding>{{"first", "Alt+1"}, {"trimmed", "Alt+4"}}));
  // Ten entries less the blank one and the one without a shortcut leave eight wanted: two
  // registered and six unavailable.
  EXPECT_EQ(favorites().wanted.size(), 8u);

  // Press of a favourite shortcut hands its favourite to the page; a
  // release does nothing.
  ASSERT_TRUE(keys().press(id_of("Alt+4"), KeyState::Released));
  // Taken before the real press, so that a roll left by the release could not be mistaken for the
  // one the press makes.
  EXPECT_FALSE(pending::take_pending_roll(app));
  ASSERT_TRUE(keys().press(id_of("Alt+4")));
  EXPECT_EQ(pending::pending_roll_json(pending::take_pending_roll(app)),
            R"({"kind":"favorite","id":"trimmed","source":"shortcut"})");

  // Emptied: every favourite shortcut is released.
  EXPECT_TRUE(sync({}).empty());
  // The one left is the main shortcut Alt+Shift+D, which an empty list of favourites must not
  // touch.
  EXPECT_EQ(keys().grabbed_count(), 1u);
}

// Sync compares combinations, not texts: going from Alt+1 to ALT+1 releases nothing, while going
// on to Alt+2 frees the old key and grabs the new one.
TEST_F(Shortcuts, AChangedFavouriteShortcutIsRegisteredAnew) {
  sync({favorite("f", "Alt+1")});
  sync({favorite("f", "ALT+1")});
  EXPECT_TRUE(keys().releases.empty()) << "the same combination stays registered";
  sync({favorite("f", "Alt+2")});
  EXPECT_FALSE(keys().grabbed(id_of("Alt+1")));
  EXPECT_TRUE(keys().grabbed(id_of("Alt+2")));
}

// The answer depends on who asks: a combination the given favourite holds itself is registered,
// but the same one held by another favourite is a conflict. An empty id matches none of the
// favourites here, so Alt+2 is a conflict for it. The answer carries the normalised text, so "
// alt+1 " comes back as Alt+1.
TEST_F(Shortcuts, CheckingAFavouriteShortcut) {
  set_main_shortcut(app, "Alt+Shift+D");
  keys().held_elsewhere.insert(id_of("Alt+H"));
  sync({favorite("a", "Alt+1"), favorite("b", "Alt+2"), favorite("c", "alt+2")});
  ASSERT_EQ(favorites().unavailable, std::vector<std::string>{"c"});
  const std::size_t grabbed = keys().grabbed_count();

  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"a", " alt+1 ", R"({"kind":"registered","accelerator":"Alt+1"})"},  // its own, as registered
      {"b", "Alt+1", R"({"kind":"conflict","accelerator":"Alt+1"})"},
      {"c", "Alt+2", R"({"kind":"conflict","accelerator":"Alt+2"})"},  // another favourite has it
      {"", "Alt+2", R"({"kind":"conflict","accelerator":"Alt+2"})"},
      {"a", "Alt+Shift+D", R"({"kind":"conflict","accelerator":"Alt+Shift+D"})"},
      {"a", "Alt+H", R"({"kind":"conflict","accelerator":"Alt+H"})"},
      {"a", "Alt+5", R"({"kind":"registered","accelerator":"Alt+5"})"},  // free: tried and released
      {"", " Alt+6", R"({"kind":"registered","accelerator":"Alt+6"})"},
      {"a", "Control+Z", R"({"kind":"reserved","accelerator":"Control+Z"})"},
      {"a", "Shift+Z", R"({"kind":"invalid","accelerator":"Shift+Z"})"},
  };
  for (const auto& [id, accelerator, answer] : cases) EXPECT_EQ(check(id, accelerator), answer) << id << accelerator;
  // A check must leave the grabs as they were: Alt+5 and Alt+6 are grabbed to find out whether
  // they are free, so a trial without its release would raise the count.
  EXPECT_EQ(keys().grabbed_count(), grabbed);
  EXPECT_FALSE(keys().grabbed(id_of("Alt+5")));
}

// A press goes by whether the popover is visible at that moment. The release in between must not
// toggle, or one keystroke would show the popover and hide it again.
TEST_F(Shortcuts, TheMainShortcutTogglesThePopover) {
  desktop.popover().visible = false;
  ASSERT_EQ(set_main_shortcut(app, "Alt+Shift+D").kind, ShortcutKind::Registered);
  const auto main = id_of("Alt+Shift+D");
  keys().press(main);
  EXPECT_TRUE(desktop.popover().visible);
  keys().press(main, KeyState::Released);
  EXPECT_TRUE(desktop.popover().visible);
  keys().press(main);
  EXPECT_FALSE(desktop.popover().visible);

  // When the visibility cannot be read, a press must not bring up the hidden popover.
  desktop.popover().fail(platform::fake::WindowOp::IsVisible, "query failed");
  keys().press(main);
  EXPECT_FALSE(desktop.popover().visible);
  desktop.remove_window("popover");
  keys().press(main);  // no window: nothing happens
}

TEST_F(Shortcuts, Commands) {
  // Before a shortcut is set, the status is invalid with an empty accelerator rather than an
  // error.
  EXPECT_EQ(command("shortcut_status", Json::object()).body, R"({"kind":"invalid","accelerator":""})");
  // The leading character is an ideographic space, so trimming has to go beyond ASCII blanks.
  EXPECT_EQ(command("set_shortcut", Json{{"accelerator", "\u3000Alt+Shift+D "}}).body,
            R"({"kind":"registered","accelerator":"Alt+Shift+D"})");
  EXPECT_EQ(command("shortcut_status", Json::object()).body, R"({"kind":"registered","accelerator":"Alt+Shift+D"})");
  const auto missing = command("set_shortcut", Json::object());
  EXPECT_EQ(missing.kind, platform::Answer::Kind::Error);
  EXPECT_EQ(missing.body, "command set_shortcut missing required key accelerator");
  // An id of the wrong JSON type, here a number, is refused rather than turned into text.
  EXPECT_EQ(command("check_favorite_shortcut", Json{{"id", 3}, {"accelerator", "Alt+1"}}).kind,
            platform::Answer::Kind::Error);
}

}  // namespace
}  // namespace dicewick::shell::shortcut
