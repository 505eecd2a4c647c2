/*
 * Pins the exact text that is posted for a roll, and which rolls and names are refused instead. A
 * large table drives build_chat_message from raw label, expression, values and name to the
 * finished line or to nullopt. The later tests take the parts separately: the limit on values,
 * which dice count among equal ones, the canonical form of an expression, and the two ways of
 * treating a display name. Expected texts contain raw UTF-8 bytes, so editing a row means keeping
 * its escapes intact.
 */
#include "share/chat_message.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dicewick::share {
namespace {

using persist::RollMode;

struct Case {
  RolledDice roll;
  // A name that is blank after trimming gives the message without "rolled".
  std::string name;
  std::optional<std::string> message;  // none: the roll is refused
};

// Puts the mode last so that normal rolls can leave it out; the fields of RolledDice have it
// before the values.
RolledDice roll(std::string label, std::string expression, std::vector<std::uint32_t> values,
                RollMode mode = RollMode::Normal) {
  return RolledDice{std::move(label), std::move(expression), mode, std::move(values)};
}

TEST(ChatMessage, BuildsTheMessageOrRefusesTheRoll) {
  // With advantage or disadvantage there are two values for the one d20. {12, 15} with +5 under
  // Advantage keeps 15 and gives 20; {9, 9} under Disadvantage keeps the first.
  const auto A = RollMode::Advantage;
  const auto D = RollMode::Disadvantage;
  // 64 characters is the longest label accepted. Blanks around it do not count, while one more "x"
  // makes the roll refused.
  const std::string label64(64, 'x');
  // Dropped dice are shown but not added: 4d6dl1 with 3, 5, 1, 6 gives 14. Dice of a negative term
  // are shown negative, so 4 + 6 - 3 is 7. Constants are summed into one, so -1-1 becomes "- 2"
  // and +0 disappears. A label that equals the expression apart from spaces is left out, but
  // "2D6+3" differs in case and stays. Some literals are split because a hex escape would
  // otherwise swallow the digit or letter after it.
  const Case cases[] = {
      // The message's shape.
      {roll("Attack", "1d20+5", {12}), "", "Attack (1d20+5): 17  [12] + 5"},
      {roll("Attack", "1d20+5", {12}), "Ann", "Ann rolled Attack (1d20+5): 17  [12] + 5"},
      {roll("Attack", "1d20+5", {12}), "   ", "Attack (1d20+5): 17  [12] + 5"},
      {roll("", "1d20+5", {12, 15}, A), "", "1d20+5 (Advantage): 20  [12 dropped, 15] + 5"},
      {roll("Sneak", "d20", {9, 9}, D), "", "Sneak (1d20, Disadvantage): 9  [9, 9 dropped]"},
      {roll("Save", "1d20-2", {3, 17}, A), "", "Save (1d20-2, Advantage): 15  [3 dropped, 17] - 2"},
      {roll("4d6dl1", "4d6dl1", {3, 5, 1, 6}), "", "4d6dl1: 14  [3, 5, 1 dropped, 6]"},
      {roll("2d6 - 1d4", "2d6-1d4", {4, 6, 3}), "", "2d6-1d4: 7  [4, 6, -3]"},
      {roll("2D6+3", "2d6+3", {1, 2}), "", "2D6+3 (2d6+3): 6  [1, 2] + 3"},
      {roll("Flat", "5", {}), "", "Flat (5): 5"},
      {roll("", "-5", {}), "", "-5: -5"},
      {roll("  Hit  ", "2 D6 + 3", {1, 1}), "", "Hit (2d6+3): 5  [1, 1] + 3"},
      {roll("x", "3d6kh1", {4, 6, 6}), "", "x (3d6kh1): 6  [4 dropped, 6, 6 dropped]"},
      {roll("x", "3d6dl1", {2, 5, 2}), "", "x (3d6dl1): 7  [2 dropped, 5, 2]"},
      {roll("x", "-2d4kl1", {3, 4}), "", "x (-2d4kl1): -3  [-3, -4 dropped]"},
      {roll("x", "1d6+0", {4}), "", "x (1d6+0): 4  [4]"},
      {roll("x", "1d100", {100}), "", "x (1d100): 100  [100]"},
      // Dashes and minus signs count as "-".
      {roll("x",
            "1d20\xE2\x88\x92"
            "1",
            {10}),
       "", "x (1d20-1): 9  [10] - 1"},
      {roll("x",
            "1d20\xE2\x80\x93"
            "1\xE2\x80\x94"
            "1",
            {10}),
       "", "x (1d20-1-1): 8  [10] - 2"},
      // Markdown in the label and the name; the expression is never escaped.
      {roll("_Bold_ [x](y) @everyone", "1d4", {2}), "", "\\_Bold\\_ \\[x\\]\\(y\\) \\@everyone (1d4): 2  [2]"},
      {roll("a\\*~`|<>#-:b", "1d4", {2}), "", "a\\\\\\*\\~\\`\\|\\<\\>\\#\\-\\:b (1d4): 2  [2]"},
      {roll("a.b+c!", "1d4", {2}), "", "a.b+c! (1d4): 2  [2]"},
      {roll("a\tb", "1d4", {2}), "", "a b (1d4): 2  [2]"},
      {roll("a\xE2\x80\x8B"
            "b\xEF\xBB\xBF"
            "c",
            "1d4", {2}),
       "", "abc (1d4): 2  [2]"},
      {roll("x", "1d4", {2}), "*Ann*\xE2\x80\x8D", "\\*Ann\\* rolled x (1d4): 2  [2]"},
      // A leading "12." would become a list.
      {roll("12. Strike", "1d4", {2}), "", "12\\. Strike (1d4): 2  [2]"},
      {roll("3. Fireball", "8d6", {1, 1, 1, 1, 1, 1, 1, 1}), "", "3\\. Fireball (8d6): 8  [1, 1, 1, 1, 1, 1, 1, 1]"},
      {roll("", "3d6", {1, 2, 3}), "", "3d6: 6  [1, 2, 3]"},
      {roll("3 ways", "1d4", {1}), "", "3 ways (1d4): 1  [1]"},
      // The label's length counts characters after trimming.
      {roll(" " + label64 + " ", "1d4", {1}), "", label64 + " (1d4): 1  [1]"},
      {roll(label64 + "x", "1d4", {1}), "", std::nullopt},
      // Values that do not fit the expression.
      {roll("x", "1d6", {0}), "", std::nullopt},
      {roll("x", "1d6", {7}), "", std::nullopt},
      {roll("x", "2d6", {1}), "", std::nullopt},
      {roll("x", "1d6", {1, 1}), "", std::nullopt},
      {roll("x", "5", {1}), "", std::nullopt},
      {roll("x", "not dice", {1}), "", std::nullopt},
      // Advantage only on one positive plain d20.
      {roll("x", "1d20kh1", {1, 2}, A), "", std::nullopt},
      {roll("x", "2d20", {1, 2}, A), "", std::nullopt},
      {roll("x", "-1d20", {1, 2}, A), "", std::nullopt},
      {roll("x", "1d20+1d4", {1, 2, 3}, A), "", std::nullopt},
      {roll("x", "1d12", {1, 2}, A), "", std::nullopt},
      {roll("x", "1d20", {1}, A), "", std::nullopt},
      {roll("x", "1d20", {1, 2, 3}, D), "", std::nullopt},
      // A display name longer than 32 characters.
      {roll("x", "1d4", {1}), std::string(33, 'n'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roll.label + " | " + c.roll.expression);
    // Both sides are optionals, so a refused roll matches only a row that expects nullopt, never
    // an empty text.
    EXPECT_EQ(build_chat_message(c.roll, c.name), c.message);
  }
}

TEST(ChatMessage, TakesAtMost101Values) {
  // 100 dice are the notation's limit; 101 values can only be an advantage
  // pair too many or a mistake, and more are refused before parsing.
  std::string expression = "100d2";
  // Every value is 1, which a d2 can show, so only the number of values can decide these three
  // checks.
  EXPECT_TRUE(build_chat_message(roll("x", expression, std::vector<std::uint32_t>(100, 1)), "").has_value());
  EXPECT_FALSE(build_chat_message(roll("x", expression, std::vector<std::uint32_t>(101, 1)), "").has_value());
  EXPECT_FALSE(build_chat_message(roll("x", expression, std::vector<std::uint32_t>(102, 1)), "").has_value());
}

TEST(ChatMessage, KeptDiceAmongEqualValues) {
  using links::expression::KeepDrop;
  // Two pairs of equal values show how ties are settled: the earlier die is chosen first, whether
  // it is chosen for keeping or for dropping.
  const std::vector<std::uint32_t> values{5, 3, 5, 3};
  EXPECT_EQ(select_kept_dice(values, KeepDrop::KeepHighest, 1), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(select_kept_dice(values, KeepDrop::KeepLowest, 1), (std::vector<bool>{false, true, false, false}));
  // The first 5 is the one dropped, so the second 5 still counts.
  EXPECT_EQ(select_kept_dice(values, KeepDrop::DropHighest, 1), (std::vector<bool>{false, true, true, true}));
  // The order of dropping is the 3 at index 1, the 3 at index 3, then the 5 at index 0. Index 2 is
  // left.
  EXPECT_EQ(select_kept_dice(values, KeepDrop::DropLowest, 3), (std::vector<bool>{false, false, true, false}));
  // A count above the number of dice keeps them all instead of failing.
  EXPECT_EQ(select_kept_dice(values, KeepDrop::KeepHighest, 9), (std::vector<bool>(4, true)));
  // The last argument is true for the higher die and false for the lower. On a tie the first die
  // stays in both directions.
  EXPECT_EQ(select_advantage_die(4, 4, true), (std::array<bool, 2>{true, false}));
  EXPECT_EQ(select_advantage_die(4, 4, false), (std::array<bool, 2>{true, false}));
  EXPECT_EQ(select_advantage_die(3, 8, false), (std::array<bool, 2>{true, false}));
}

TEST(ChatMessage, RendersExpressionsCanonically) {
  // Goes through the parser, so the checks cover parsing and rendering together. The terms are
  // used without looking at whether parsing succeeded.
  const auto rendered = [](const char* text) {
    return render_expression(links::expression::parse_dice_expression(text).terms);
  };
  // A missing count is written out as 1.
  EXPECT_EQ(rendered("d20"), "1d20");
  EXPECT_EQ(rendered("2 D6 + 3"), "2d6+3");
  EXPECT_EQ(rendered("+5"), "5");
  // A leading minus stays, unlike a leading plus, and the terms keep the order they were typed in.
  EXPECT_EQ(rendered("-1d4+2d6KH1"), "-1d4+2d6kh1");
}

TEST(ChatMessage, DisplayNames) {
  // 36 characters go in, but only the 32 left after trimming are measured.
  EXPECT_EQ(sanitize_display_name("  " + std::string(32, 'a') + "  "), std::string(32, 'a'));
  EXPECT_EQ(sanitize_display_name(std::string(33, 'a')), std::nullopt);
  // Blank input gives an empty name, which is a valid result and differs from nullopt.
  EXPECT_EQ(sanitize_display_name(" \t "), "");
  // The zero-width space inside the name is removed and the newline at its end is trimmed.
  EXPECT_EQ(sanitize_display_name("A\xE2\x80\x8B"
                                  "nn\n"),
            "Ann");
  // The stored name is cut, not refused, and trimmed again after the cut.
  EXPECT_EQ(clean_stored_display_name(std::string(31, 'a') + " bcd"), std::string(31, 'a'));
  // The cut counts characters, not bytes: the two-byte \xC3\xA9 is one, so 31 of the 40 "x" fit
  // into 32. In the check above, the 32nd character is a blank, which the second trim removes and
  // so leaves 31.
  EXPECT_EQ(clean_stored_display_name(" \xC3\xA9" + std::string(40, 'x')), "\xC3\xA9" + std::string(31, 'x'));
  EXPECT_EQ(clean_stored_display_name(""), "");
}

}  // namespace
}  // namespace dicewick::share
