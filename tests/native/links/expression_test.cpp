/*
 * Runs texts through parse_dice_expression and checks its two results apart from each other. The
 * first test looks only at the verdict, which is either acceptance or one error kind, and the
 * second at the terms, with their signs, order and keep or drop parts. Verdicts are compared as
 * names, so a failing row reads as words.
 */
#include "links/expression.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dicewick::links::expression {
namespace {

struct Case {
  std::string text;
  std::optional<ExpressionError> error;  // none: accepted
};

std::string describe(const std::optional<ExpressionError>& error) {
  return error ? expression_error_name(*error) : "accepted";
}

TEST(ExpressionCheck, VerdictsAndErrorKinds) {
  using E = ExpressionError;
  // Twenty terms, the most that is accepted: the table passes this text as it stands and expects
  // TooManyTerms once "+1" is added.
  const std::string twenty_ones = "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";
  // Rows with two faults fix which error wins. "0d7" reports the die before the count, and
  // "1000d6+x" reports Syntax although 1000 dice are too many. Dice are summed over the terms, so
  // 60 + 41 = 101 breaks the limit of 100. Outer spaces don't count towards the 120 characters,
  // but inner ones do: 4 + 116 + 2 = 122 is too long.
  const Case cases[] = {
      {"", E::Empty},
      {" \t ", E::Empty},
      {"\t\n2d6\r\n\v\f", std::nullopt},
      {"2 D6 + 3", std::nullopt},
      {"d20", std::nullopt},
      {"-1d4", std::nullopt},
      {"+5", std::nullopt},
      {"2d6-", E::Syntax},
      {"2d6++3", E::Syntax},
      {"-", E::Syntax},
      {"+", E::Syntax},
      {"2d6 kh 1", std::nullopt},
      {"2d20kh", E::Syntax},
      {"2d20k1", E::Syntax},
      {"2d20kh1x", E::Syntax},
      {"2d", E::Syntax},
      {"d", E::Syntax},
      {"2x6", E::Syntax},
      {"1d20kh1dl1", E::Syntax},
      {"1d7", E::UnsupportedDie},
      {"1d1", E::UnsupportedDie},
      {"0d6", E::BadCount},
      {"0d7", E::UnsupportedDie},
      {"02d06", std::nullopt},
      {"2d20kh2", std::nullopt},
      {"2d20dl1", std::nullopt},
      {"2d20kh0", E::BadKeepDrop},
      {"2d20kh3", E::BadKeepDrop},
      {"2d20dl2", E::BadKeepDrop},
      {"2d20dh0", E::BadKeepDrop},
      {"4d6KL4", std::nullopt},
      {"100000000", std::nullopt},
      {"100000001", E::ModifierTooLarge},
      {"-100000001", E::ModifierTooLarge},
      {"99999999999999999999999", E::ModifierTooLarge},  // saturates rather than wraps
      {"99999999999999999999d6", E::TooManyDice},
      {"18446744073709551617d6", E::TooManyDice},  // 2^64+1 would wrap to 1
      {"18446744073709551616d6kh1", E::TooManyDice},
      {"2d18446744073709551622", E::UnsupportedDie},  // would wrap to 6
      {twenty_ones, std::nullopt},
      {twenty_ones + "+1", E::TooManyTerms},
      {twenty_ones + "+1d7", E::UnsupportedDie},  // a faulty term wins over the count
      {"101d6", E::TooManyDice},
      {"100d6", std::nullopt},
      {"60d6+41d6", E::TooManyDice},
      {"50d6-50d4", std::nullopt},
      {"1000d6+x", E::Syntax},
      {"2d6 \xE2\x88\x92 1", E::Syntax},  // minus sign U+2212
      {"2d6\xC2\xA0+1", E::Syntax},       // no-break space
      {"\xC2\xA0", E::Syntax},            // non-ASCII before the empty test
      {"1d6+\xC3\xA9", E::Syntax},
      {std::string(120, '1'), E::ModifierTooLarge},
      {std::string(121, '1'), E::TooLong},
      {"  " + std::string(118, ' ') + "1d20" + std::string(30, ' '), std::nullopt},
      {"1d20" + std::string(116, ' ') + "+1", E::TooLong},  // inner spaces count
      {std::string(121, '1') + "\xC3\xA9", E::Syntax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(parse_dice_expression(c.text).error), describe(c.error)) << "text: " << c.text;
  }
}

TEST(ExpressionCheck, TermsInWrittenOrder) {
  const ParsedExpression parsed = parse_dice_expression("2 D6 + 3 - d20kh1 -0 - 4d6DL1");
  ASSERT_TRUE(parsed.ok());
  // A minus is stored in two ways. A dice term sets its first field and keeps a positive count,
  // while a number carries the sign in its value, so "- d20kh1" becomes {true, 1, 20, KeepHighest,
  // 1} with the left-out count read as 1.
  const std::vector<ExpressionTerm> expected{
      DiceTerm{false, 2, 6, KeepDrop::None, 0},        NumberTerm{3},
      DiceTerm{true, 1, 20, KeepDrop::KeepHighest, 1}, NumberTerm{0},
      DiceTerm{true, 4, 6, KeepDrop::DropLowest, 1},
  };
  EXPECT_EQ(parsed.terms, expected);
  const std::vector<std::pair<std::string, ExpressionTerm>> singles{
      {"-7", NumberTerm{-7}},
      {"3d8kl2", DiceTerm{false, 3, 8, KeepDrop::KeepLowest, 2}},
      {"3d8dh2", DiceTerm{false, 3, 8, KeepDrop::DropHighest, 2}},
  };
  for (const auto& [text, term] : singles) {
    // Comparing with a one-element vector also catches surplus terms.
    EXPECT_EQ(parse_dice_expression(text).terms, std::vector<ExpressionTerm>{term}) << text;
  }
}

}  // namespace
}  // namespace dicewick::links::expression
