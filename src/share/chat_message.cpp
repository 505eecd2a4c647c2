/*
 * Turns a roll, given as an expression and the values thrown, into one line of chat text, or into
 * nothing when the two do not fit together. build_chat_message has check_roll parse the expression
 * and deal the values out to its terms, so the total is worked out here. It then picks a heading
 * and lets roll_text lay out the dice. Label and name are escaped one by one, since the brackets
 * around the dice must stay bare, and a leading list marker is handled last, on the finished line.
 */
#include "share/chat_message.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "base/text/utf8.hpp"

namespace dicewick::share {

namespace {

using links::expression::DiceTerm;
using links::expression::ExpressionTerm;
using links::expression::KeepDrop;
using links::expression::NumberTerm;
using persist::RollMode;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// U+200B to U+200F takes in the zero-width joiner, so an emoji built from joined parts falls apart
// into those parts once this has filtered it.
bool is_invisible(char32_t c) {
  switch (c) {
    case 0x00AD:
    case 0x034F:
    case 0x061C:
    case 0x115F:
    case 0x1160:
    case 0x17B4:
    case 0x17B5:
    case 0x180E:
    case 0x3164:
    case 0xFEFF:
    case 0xFFA0: return true;
    default: break;
  }
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

bool is_markdown_mark(char32_t c) {
  static constexpr std::string_view kMarks = "\\*_~`|<>#-[]():@";
  // The range test has to come first: the cast keeps only the low byte, so U+012A would otherwise
  // pass for "*" (0x2A).
  return c < 0x80 && kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// Calls `each` with every scalar of `text`; an ill-formed piece (the page's
// texts are checked UTF-8, so only a caller's mistake) counts as U+FFFD.
template <class Each>
void for_each_scalar(std::string_view text, Each each) {
  std::size_t pos = 0;
  while (pos < text.size()) each(text::decode_next(text, pos).value_or(U'\uFFFD'));
}

// Invisible characters dropped, controls turned into spaces.
std::string strip_invisible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_scalar(text, [&](char32_t c) {
    if (is_invisible(c)) return;
    // A line break becomes a space, which keeps the text on one line and its words apart.
    text::append_utf8(out, is_control(c) ? U' ' : c);
  });
  return out;
}

// The first `count` characters of `text`.
std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  // The position moves by whole scalars, so the cut never falls inside a UTF-8 sequence. A count
  // past the end gives the whole text.
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) (void)text::decode_next(text, pos);
  return text.substr(0, pos);
}

std::string trim_end(std::string_view text) {
  // Trimming both ends of a text that starts with a non-blank leaves its start alone.
  const auto trimmed = text::trim_unicode_white_space(text);
  // The pointer subtraction below needs a view into `text`, so an all-blank text ends here. For "
  // ab " the offset 2 plus the size 2 keeps the first four characters.
  if (trimmed.empty()) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size()));
}

// Each en dash, em dash and minus sign read as "-".
std::string plain_minus_signs(std::string_view expression) {
  std::string out;
  out.reserve(expression.size());
  for (std::size_t i = 0; i < expression.size();) {
    const auto rest = expression.substr(i);
    // Near the end the piece is shorter than three bytes and cannot match. Other bytes are copied
    // one at a time, which leaves longer UTF-8 sequences intact.
    if (rest.substr(0, 3) == "\xE2\x80\x93" || rest.substr(0, 3) == "\xE2\x80\x94" ||
        rest.substr(0, 3) == "\xE2\x88\x92") {
      out += '-';
      i += 3;
    } else {
      out += expression[i++];
    }
  }
  return out;
}

// Every "+" and every "-" but a leading one with a space on each side.
std::string spaced_form(std::string_view rendered) {
  std::string out;
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    const char c = rendered[i];
    // "-1d4+2" becomes "-1d4 + 2": the sign at index 0 belongs to the first term.
    if (i > 0 && (c == '+' || c == '-')) {
      out += ' ';
      out += c;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The value is held without its sign. A die that is not kept stays in the list to be shown, but
// adds nothing to the total.
struct ChatDie {
  std::uint32_t value;
  bool negative;
  bool kept;
};

struct CheckedRoll {
  std::vector<ChatDie> dice;
  std::int64_t modifier = 0;
  std::int64_t total = 0;
  std::string rendered;
};

// Values are used up in term order: "2d6+3" with 4 and 5 gives two dice, modifier 3 and total 12.
// One value too few or too many gives nothing.
std::optional<CheckedRoll> check_roll(const RolledDice& roll) {
  if (roll.values.size() > kMaxSharedValues) return std::nullopt;
  const auto parsed = links::expression::parse_dice_expression(plain_minus_signs(roll.expression));
  if (!parsed.ok()) return std::nullopt;
  // With advantage or disadvantage the expression still says 1d20 while two values arrive, so
  // exactly one plain, positive 1d20 term is allowed. "1d20+5" then takes two values.
  const bool two_d20 = roll.mode != RollMode::Normal;
  if (two_d20) {
    std::size_t dice_terms = 0;
    for (const auto& term : parsed.terms) {
      const auto* dice = std::get_if<DiceTerm>(&term);
      if (!dice) continue;
      ++dice_terms;
      if (dice->negative || dice->count != 1 || dice->faces != 20 || dice->rule != KeepDrop::None) return std::nullopt;
    }
    if (dice_terms != 1) return std::nullopt;
  }
  CheckedRoll checked;
  std::size_t next = 0;
  for (const auto& term : parsed.terms) {
    if (const auto* number = std::get_if<NumberTerm>(&term)) {
      checked.modifier += number->value;
      continue;
    }
    const auto& dice = std::get<DiceTerm>(term);
    const std::size_t count = two_d20 ? 2 : static_cast<std::size_t>(dice.count);
    // `next` never passes the size, so this unsigned subtraction cannot wrap, and the iterator
    // range below stays inside the values.
    if (roll.values.size() - next < count) return std::nullopt;
    const std::vector<std::uint32_t> values(roll.values.begin() + static_cast<std::ptrdiff_t>(next),
                                            roll.values.begin() + static_cast<std::ptrdiff_t>(next + count));
    next += count;
    for (const auto value : values) {
      if (value == 0 || value > dice.faces) return std::nullopt;
    }
    std::vector<bool> kept(count, true);
    if (two_d20) {
      const auto pair = select_advantage_die(values[0], values[1], roll.mode == RollMode::Advantage);
      kept = {pair[0], pair[1]};
    } else if (dice.rule != KeepDrop::None) {
      kept = select_kept_dice(values, dice.rule, dice.n);
    }
    for (std::size_t i = 0; i < count; ++i) checked.dice.push_back(ChatDie{values[i], dice.negative, kept[i]});
  }
  // Left-over values mean that the expression does not describe this throw.
  if (next != roll.values.size()) return std::nullopt;
  checked.total = checked.modifier;
  for (const auto& die : checked.dice) {
    // The value is widened before it is negated, since negating the unsigned 32-bit value would
    // wrap.
    if (die.kept) checked.total += die.negative ? -static_cast<std::int64_t>(die.value) : die.value;
  }
  checked.rendered = render_expression(parsed.terms);
  return checked;
}

// For "2d6+3" with 4 and 5 this gives "2d6+3: 12  [4, 5] + 3". Without dice the total equals the
// modifier, so nothing follows it.
std::string roll_text(const CheckedRoll& checked, const std::string& heading) {
  std::string text = heading + ": " + std::to_string(checked.total);
  if (checked.dice.empty()) return text;
  text += "  [";
  for (std::size_t i = 0; i < checked.dice.size(); ++i) {
    const auto& die = checked.dice[i];
    if (i > 0) text += ", ";
    if (die.negative) text += '-';
    text += std::to_string(die.value);
    if (!die.kept) text += " dropped";
  }
  text += ']';
  if (checked.modifier > 0) text += " + " + std::to_string(checked.modifier);
  // The modifier is a sum of at most 20 terms of at most 100,000,000: negating it cannot overflow.
  if (checked.modifier < 0) text += " - " + std::to_string(-checked.modifier);
  return text;
}

}  // namespace

std::optional<std::string> build_chat_message(const RolledDice& roll, std::string_view display_name) {
  const auto checked = check_roll(roll);
  if (!checked) return std::nullopt;
  const std::string_view label = text::trim_unicode_white_space(roll.label);
  // The length is counted on the trimmed label, before escaping adds backslashes.
  if (text::count_code_points(label) > kMaxLabelChars) return std::nullopt;
  // A label that only repeats the expression, as "1d20+5" or "1d20 + 5", is left out so that it
  // does not appear twice.
  const bool show_label = !label.empty() && label != checked->rendered && label != spaced_form(checked->rendered);
  std::string heading;
  const char* mode_word = roll.mode == RollMode::Advantage      ? "Advantage"
                          : roll.mode == RollMode::Disadvantage ? "Disadvantage"
                                                                : nullptr;
  if (show_label) {
    heading = escape_chat_markdown(label) + " (" + checked->rendered;
    if (mode_word) heading += std::string(", ") + mode_word;
    heading += ')';
  } else {
    heading = checked->rendered;
    if (mode_word) heading += std::string(" (") + mode_word + ")";
  }
  const auto name = sanitize_display_name(display_name);
  // A name that is too long refuses the whole message, while an empty one only leaves out the
  // "rolled" part.
  if (!name) return std::nullopt;
  std::string message = roll_text(*checked, heading);
  if (!name->empty()) message = escape_chat_markdown(*name) + " rolled " + message;
  // This runs after the escaping, which would otherwise double the backslash added here.
  return escape_list_marker(message);
}

// Ranks positions rather than values, so the flags come back in throw order. The stable sort
// settles ties for the earlier die: dropping the lowest 1 of 3, 6, 3 drops the first 3.
// KeepDrop::None must be left out by the caller, as it would act like dropping the lowest.
std::vector<bool> select_kept_dice(const std::vector<std::uint32_t>& values, KeepDrop rule, std::uint64_t n) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const bool highest_first = rule == KeepDrop::KeepHighest || rule == KeepDrop::DropHighest;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return highest_first ? values[a] > values[b] : values[a] < values[b];
  });
  const bool keep_rule = rule == KeepDrop::KeepHighest || rule == KeepDrop::KeepLowest;
  std::vector<bool> kept(values.size(), !keep_rule);
  // An n above the number of dice marks them all: a keep rule then keeps every die and a drop rule
  // none.
  const std::size_t marked = static_cast<std::size_t>(std::min<std::uint64_t>(n, values.size()));
  for (std::size_t i = 0; i < marked; ++i) kept[order[i]] = keep_rule;
  return kept;
}

std::array<bool, 2> select_advantage_die(std::uint32_t first, std::uint32_t second, bool advantage) {
  // Equal dice still keep just one, so 12 and 12 count as 12 and not 24.
  if (first == second) return {true, false};
  const bool first_wins = advantage ? first > second : first < second;
  return {first_wins, !first_wins};
}

// A dice term has its sign in a flag, a number in its value. "+" is written only from the second
// term on, so 2d6 and -1 give "2d6-1".
std::string render_expression(const std::vector<ExpressionTerm>& terms) {
  std::string out;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (const auto* dice = std::get_if<DiceTerm>(&terms[i])) {
      if (dice->negative) out += '-';
      else if (i > 0) out += '+';
      out += std::to_string(dice->count) + "d" + std::to_string(dice->faces);
      if (dice->rule != KeepDrop::None)
        out += links::expression::keep_drop_letters(dice->rule) + std::to_string(dice->n);
    } else {
      const auto value = std::get<NumberTerm>(terms[i]).value;
      if (value < 0) out += '-';
      else if (i > 0) out += '+';
      out += std::to_string(value < 0 ? -value : value);
    }
  }
  return out;
}

std::string escape_chat_markdown(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for_each_scalar(text, [&](char32_t c) {
    if (is_invisible(c)) return;
    if (is_control(c)) c = U' ';
    // The backslash is itself one of the marks, so one typed by the user is escaped too and cannot
    // cancel the escape after it.
    if (is_markdown_mark(c)) out += '\\';
    text::append_utf8(out, c);
  });
  return out;
}

std::optional<std::string> sanitize_display_name(std::string_view name) {
  // Stripping comes before trimming, because it can bring blanks to the ends: a trailing line
  // break turns into a space.
  const std::string cleaned = strip_invisible(name);
  const std::string_view trimmed = text::trim_unicode_white_space(cleaned);
  if (text::count_code_points(trimmed) > kMaxDisplayNameChars) return std::nullopt;
  return std::string(trimmed);
}

std::string clean_stored_display_name(std::string_view name) {
  const std::string cleaned = strip_invisible(name);
  const std::string_view trimmed = text::trim_unicode_white_space(cleaned);
  // A long name is cut here, not refused. The cut can land just after a space, hence the second
  // trim at the end.
  return trim_end(first_chars(trimmed, kMaxDisplayNameChars));
}

// "12. Hit" gets a backslash before the dot, so that it is not read as a numbered list. "3d6: 10"
// has no dot after its digits and stays as it is.
std::string escape_list_marker(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits >= text.size() || text[digits] != '.') return std::string(text);
  return std::string(text.substr(0, digits)) + "\\" + std::string(text.substr(digits));
}

}  // namespace dicewick::share
