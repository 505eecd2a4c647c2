/*
 * Checks a dice expression: parse_dice_expression trims and measures the text, drops inner blanks
 * and lowers the case, then cuts it at the signs and reads each piece as a plain number or a dice
 * term. Each dice term has its shape read before its values are judged, and the first failing
 * piece decides the error. The totals of terms and dice are judged only after every piece has
 * passed. Numbers saturate while being read, so overlong digit runs still compare as too large.
 */
#include "links/expression.hpp"

#include <limits>
#include <string>

namespace dicewick::links::expression {

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits read as an unsigned number that stops at the largest value
// instead of wrapping (std::from_chars would only report the overflow).
std::uint64_t read_saturating(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests value * 10 + digit against the maximum, rearranged so that the test itself cannot
    // overflow. With value 1844674407370955161 a digit of 5 still fits exactly, while 6 saturates.
    if (value > (kSaturated - digit) / 10) return kSaturated;
    value = value * 10 + digit;
  }
  return value;
}

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }

// Consumes a run of digits from `text` at `pos`; empty when there is none.
std::string_view take_digits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

bool is_supported_die(std::uint64_t faces) {
  switch (faces) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
    case 10:
    case 12:
    case 20:
    case 100: return true;
    default: return false;
  }
}

KeepDrop rule_of(std::string_view letters) {
  for (const auto rule : {KeepDrop::KeepHighest, KeepDrop::KeepLowest, KeepDrop::DropHighest, KeepDrop::DropLowest}) {
    if (letters == keep_drop_letters(rule)) return rule;
  }
  return KeepDrop::None;
}

// One dice term without its sign: [count] "d" faces [rule n]. None when the
// shape is wrong.
std::optional<DiceTerm> read_dice_shape(std::string_view body) {
  // "4d6kh3" is read as count 4, faces 6, KeepHighest and n 3. Only the shape matters here;
  // check_dice judges the values.
  std::size_t pos = 0;
  DiceTerm term;
  const std::string_view count = take_digits(body, pos);
  if (pos >= body.size() || body[pos] != 'd') return std::nullopt;
  ++pos;
  const std::string_view faces = take_digits(body, pos);
  if (faces.empty()) return std::nullopt;
  // A missing count means one die ("d20"), while a written 0 is kept so that check_dice can report
  // it.
  term.count = count.empty() ? 1 : read_saturating(count);
  term.faces = read_saturating(faces);
  if (pos == body.size()) return term;
  if (body.size() - pos < 2) return std::nullopt;
  term.rule = rule_of(body.substr(pos, 2));
  if (term.rule == KeepDrop::None) return std::nullopt;
  pos += 2;
  const std::string_view n = take_digits(body, pos);
  // A rule needs its number and nothing may follow it: "4d6kh" and "4d6kh3x" both fail.
  if (n.empty() || pos != body.size()) return std::nullopt;
  term.n = read_saturating(n);
  return term;
}

std::optional<ExpressionError> check_dice(const DiceTerm& term) {
  // The die is judged before the count, so "0d7" reports UnsupportedDie rather than BadCount.
  if (!is_supported_die(term.faces)) return ExpressionError::UnsupportedDie;
  if (term.count == 0) return ExpressionError::BadCount;
  switch (term.rule) {
    case KeepDrop::KeepHighest:
    case KeepDrop::KeepLowest:
      // Keeping all dice is allowed but dropping all is not, so at least one die counts: of 4
      // dice, 1 to 4 may be kept and 1 to 3 dropped.
      if (term.n == 0 || term.n > term.count) return ExpressionError::BadKeepDrop;
      break;
    case KeepDrop::DropHighest:
    case KeepDrop::DropLowest:
      if (term.n == 0 || term.n >= term.count) return ExpressionError::BadKeepDrop;
      break;
    case KeepDrop::None: break;
  }
  return std::nullopt;
}

ParsedExpression failure(ExpressionError error) { return ParsedExpression{{}, error}; }

}  // namespace

ParsedExpression parse_dice_expression(std::string_view text) {
  // Runs before the other checks, so a non-ASCII byte gives Syntax even in text that is also too
  // long.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return failure(ExpressionError::Syntax);
  }
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_ascii_space(text[begin])) ++begin;
  while (end > begin && is_ascii_space(text[end - 1])) --end;
  if (begin == end) return failure(ExpressionError::Empty);
  // Inner blanks still count towards this length, since they are removed only below.
  if (end - begin > kMaxExpressionBytes) return failure(ExpressionError::TooLong);

  std::string compact;
  compact.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    // Blanks vanish wherever they stand, even between digits: "2 d6 + 1 0" becomes "2d6+10".
    if (is_ascii_space(c)) continue;
    compact.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }

  ParsedExpression result;
  std::uint64_t dice = 0;
  std::size_t start = 0;
  while (start < compact.size()) {
    // Searching from start + 1 keeps a sign with the piece it opens: "2d6-1" splits into "2d6" and
    // "-1". In "2d6--1" the second piece is a bare "-", which is refused as Syntax.
    std::size_t stop = start + 1;
    while (stop < compact.size() && compact[stop] != '+' && compact[stop] != '-') ++stop;
    std::string_view piece = std::string_view(compact).substr(start, stop - start);
    start = stop;

    bool negative = false;
    if (piece.front() == '+' || piece.front() == '-') {
      negative = piece.front() == '-';
      piece.remove_prefix(1);
      if (piece.empty()) return failure(ExpressionError::Syntax);
    }
    std::size_t digits_end = 0;
    take_digits(piece, digits_end);
    if (digits_end == piece.size()) {
      const std::uint64_t value = read_saturating(piece);
      // This limit also keeps the cast to a signed number and its negation in range.
      if (value > kMaxNumber) return failure(ExpressionError::ModifierTooLarge);
      const auto signed_value = static_cast<std::int64_t>(value);
      result.terms.push_back(NumberTerm{negative ? -signed_value : signed_value});
      continue;
    }
    auto term = read_dice_shape(piece);
    if (!term) return failure(ExpressionError::Syntax);
    if (auto fault = check_dice(*term)) return failure(*fault);
    term->negative = negative;
    // A single count may already be the largest value; a plain sum could wrap to a small total and
    // pass the limit below.
    dice = add_saturating(dice, term->count);
    result.terms.push_back(*term);
  }
  if (result.terms.size() > kMaxTerms) return failure(ExpressionError::TooManyTerms);
  if (dice > kMaxDice) return failure(ExpressionError::TooManyDice);
  return result;
}

const char* keep_drop_letters(KeepDrop rule) {
  switch (rule) {
    case KeepDrop::KeepHighest: return "kh";
    case KeepDrop::KeepLowest: return "kl";
    case KeepDrop::DropHighest: return "dh";
    case KeepDrop::DropLowest: return "dl";
    case KeepDrop::None: break;
  }
  return "";
}

const char* expression_error_name(ExpressionError error) {
  switch (error) {
    case ExpressionError::Empty: return "empty";
    case ExpressionError::TooLong: return "too_long";
    case ExpressionError::Syntax: return "syntax";
    case ExpressionError::TooManyTerms: return "too_many_terms";
    case ExpressionError::UnsupportedDie: return "unsupported_die";
    case ExpressionError::BadCount: return "bad_count";
    case ExpressionError::TooManyDice: return "too_many_dice";
    case ExpressionError::BadKeepDrop: return "bad_keep_drop";
    case ExpressionError::ModifierTooLarge: return "modifier_too_large";
  }
  // Reached only by a value that is none of the enumerators.
  return "syntax";
}

}  // namespace dicewick::links::expression
