#pragma once
// The native dice expression check: the page's notation grammar and limits,
// ASCII only. No state; safe from any thread.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace dicewick::links::expression {

// Declared in the order the checks report them.
enum class ExpressionError {
  Empty,
  TooLong,
  Syntax,
  TooManyTerms,
  UnsupportedDie,
  BadCount,
  TooManyDice,
  BadKeepDrop,
  ModifierTooLarge,
};

enum class KeepDrop { None, KeepHighest, KeepLowest, DropHighest, DropLowest };

struct DiceTerm {
  bool negative = false;
  std::uint64_t count = 1;
  std::uint64_t faces = 0;
  KeepDrop rule = KeepDrop::None;
  std::uint64_t n = 0;  // only meaningful with a rule
  bool operator==(const DiceTerm&) const = default;
};

struct NumberTerm {
  std::int64_t value = 0;
  bool operator==(const NumberTerm&) const = default;
};

using ExpressionTerm = std::variant<DiceTerm, NumberTerm>;

struct ParsedExpression {
  std::vector<ExpressionTerm> terms;     // in the order written
  std::optional<ExpressionError> error;  // set when the check failed
  bool ok() const { return !error; }
};

inline constexpr std::size_t kMaxExpressionBytes = 120;
inline constexpr std::size_t kMaxTerms = 20;
inline constexpr std::uint64_t kMaxDice = 100;
inline constexpr std::uint64_t kMaxNumber = 100'000'000;

ParsedExpression parse_dice_expression(std::string_view text);

// The two letters of a keep or drop rule as written ("kh"); empty for None.
const char* keep_drop_letters(KeepDrop rule);

// The page engine's code for the same failure ("too_many_dice").
const char* expression_error_name(ExpressionError error);

}  // namespace dicewick::links::expression
