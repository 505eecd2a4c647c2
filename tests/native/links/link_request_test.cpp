#include "links/link_request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dicewick::links::request {
namespace {

using Args = std::vector<std::string>;

// Brackets around the text make leftover spaces visible in a comparison. An invalid request shows
// its code alone, so its text is not checked.
std::string describe(const std::optional<LinkRequest>& request) {
  if (!request) return "no request";
  switch (request->kind) {
    case LinkRequest::Kind::Open: return "open";
    case LinkRequest::Kind::Roll: return "roll [" + request->text + "]";
    case LinkRequest::Kind::Favorite: return "favorite [" + request->text + "]";
    case LinkRequest::Kind::Invalid: return link_error_name(request->error);
  }
  return "?";
}

// Repeats a whole piece, which std::string's fill constructor can't do for characters of several
// bytes.
std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Case {
  Args args;
  std::string expected;
};

TEST(LinkGrammar, RequestsAndErrorCodes) {
  // Tells the length rules apart. A favorite name is counted in characters, so 120 of these pass
  // although they make 240 units. A roll is counted in UTF-16 units, so 60 of them reach 120 and
  // one more digit is too long.
  const std::string die = "\xF0\x9F\x8E\xB2";  // U+1F3B2, two UTF-16 units, four bytes
  // Two bytes but one UTF-16 unit, so 120 of them still fit a roll although they take 240 bytes.
  const std::string e_acute = "\xC3\xA9";
  // Words starting with "-psn_" are dropped wherever they stand, but only after the limits of 32
  // words and 1,024 bytes: "-psn_x" and 1,019 more bytes make 1,025, which is too long. Control
  // characters are looked for before trimming, so a trailing tab is an error while trailing spaces
  // vanish. The scheme ignores case, the action doesn't. "+" in a link stays a plus. A link can
  // break the byte limit before decoding: 20 + 84 * 12 = 1,028.
  const Case cases[] = {
      // words
      {{}, "no request"},
      {{"-psn_0_12345"}, "no request"},
      {Args(33, "-psn_0_1"), "too_long"},
      {Args(32, "-psn_0_1"), "no request"},
      {{"-psn_0_1", "open"}, "open"},
      {{"open", "-psn_0_1"}, "open"},
      {{"open"}, "open"},
      {{"open", "now"}, "unknown_arguments"},
      {{"Open"}, "not_dicewick"},
      {{"ROLL", "1d20"}, "unknown_arguments"},
      {{"hello", "world"}, "unknown_arguments"},
      {{"roll"}, "missing"},
      {{"roll", "   "}, "missing"},
      {{"favorite"}, "missing"},
      {{"roll", "2d6", "+", "3"}, "roll [2d6 + 3]"},
      {{"roll", "1d20\t"}, "control_character"},
      {{"roll", "  1d20  "}, "roll [1d20]"},
      {{"roll", "1d7"}, "not_an_expression"},
      {{"favorite", " Sneak", "Attack "}, "favorite [Sneak Attack]"},
      {{"favorite", "Axe\xC2\x85"}, "control_character"},  // U+0085
      // lengths: 1,024 bytes in all are read, 1,025 are not
      {{"roll", "1d20", std::string(1016, ' ')}, "roll [1d20]"},
      {{"roll", "1d20", std::string(1017, ' ')}, "too_long"},
      {{"-psn_x", std::string(1019, 'a')}, "too_long"},
      {{"favorite", repeat(die, 120)}, "favorite [" + repeat(die, 120) + "]"},
      {{"favorite", repeat(die, 121)}, "too_long"},
      {{"roll", repeat(die, 60)}, "not_an_expression"},  // 120 units
      {{"roll", repeat(die, 60) + "1"}, "too_long"},     // 121 units
      {{"roll", repeat(e_acute, 120)}, "not_an_expression"},
      {{"roll", repeat(e_acute, 121)}, "too_long"},
      {{"roll", std::string(121, '1')}, "too_long"},
      // links: prefix and characters
      {{"DICEWICK://roll/1d20"}, "roll [1d20]"},
      {{"DiceWick://open"}, "open"},
      {{"dicewick://Roll/1d20"}, "unknown_action"},
      {{"dicewick://"}, "unknown_action"},
      {{"dicewick:/roll/1d20"}, "not_dicewick"},
      {{"dicewick:"}, "not_dicewick"},
      {{"dicewick:\\\\roll/1d20"}, "not_dicewick"},
      {{"https://example.org/roll/1d20"}, "not_dicewick"},
      {{"dicewick://roll/1d20?x"}, "forbidden_part"},
      {{"dicewick://roll/1d20#x"}, "forbidden_part"},
      {{"dicewick://user@roll/1d20"}, "forbidden_part"},
      {{"dicewick://roll/1d20:1"}, "forbidden_part"},
      {{"dicewick://roll/[1d20]"}, "forbidden_part"},
      {{"dicewick://roll/1d20\\"}, "forbidden_part"},
      {{"dicewick://roll/1d20 ?x"}, "bad_character"},
      {{"dicewick://roll/1d20\x7F"}, "bad_character"},
      {{"dicewick://roll/" + e_acute}, "bad_character"},
      // links: actions and segments
      {{"dicewick://open"}, "open"},
      {{"dicewick://open/"}, "open"},
      {{"dicewick://open/x"}, "extra_segments"},
      {{"dicewick://open//"}, "extra_segments"},
      {{"dicewick://roll"}, "missing"},
      {{"dicewick://roll/"}, "missing"},
      {{"dicewick://roll/1d20/"}, "extra_segments"},
      {{"dicewick://roll//1d20"}, "extra_segments"},
      {{"dicewick://favorite"}, "missing"},
      {{"dicewick://favorites/Axe"}, "unknown_action"},
      {{"dicewick:///roll"}, "unknown_action"},
      {{"dicewick://open", "dicewick://open"}, "unknown_arguments"},
      // links: decoding
      {{"dicewick://roll/2d6%2B3"}, "roll [2d6+3]"},
      {{"dicewick://roll/2d6+3"}, "roll [2d6+3]"},
      {{"dicewick://roll/%202d6%20"}, "roll [2d6]"},
      {{"dicewick://roll/%20%20"}, "missing"},
      {{"dicewick://roll/%4"}, "bad_encoding"},
      {{"dicewick://roll/%G1"}, "bad_encoding"},
      {{"dicewick://roll/1d20%"}, "bad_encoding"},
      {{"dicewick://roll/%C3"}, "bad_encoding"},
      {{"dicewick://roll/%C0%AF"}, "bad_encoding"},        // overlong "/"
      {{"dicewick://roll/%ED%A0%80"}, "bad_encoding"},     // a UTF-16 surrogate
      {{"dicewick://roll/%F4%90%80%80"}, "bad_encoding"},  // above U+10FFFF
      {{"dicewick://roll/1d20%0A"}, "control_character"},
      {{"dicewick://roll/1d20%09"}, "control_character"},
      {{"dicewick://roll/1d20%C2%9F"}, "control_character"},
      {{"dicewick://roll/%E2%88%92"}, "not_an_expression"},
      {{"dicewick://roll/%31d%32%30"}, "roll [1d20]"},
      {{"dicewick://roll/1D20%2b1"}, "roll [1D20+1]"},  // as written
      {{"dicewick://favorite/Sneak%20Attack"}, "favorite [Sneak Attack]"},
      {{"dicewick://favorite/%E2%80%83Axe%E3%80%80"}, "favorite [Axe]"},  // Unicode white space trimmed
      {{"dicewick://favorite/" + repeat("%C3%A9", 120)}, "favorite [" + repeat(e_acute, 120) + "]"},
      {{"dicewick://favorite/" + repeat("%C3%A9", 121)}, "too_long"},
      {{"dicewick://favorite/" + repeat("%F0%9F%8E%B2", 84)}, "too_long"},  // over 1,024 bytes
  };
  for (const auto& c : cases) {
    std::string shown;
    // Cuts each word to 40 bytes to keep failure messages short. The cut may split a character,
    // which affects only the message.
    for (const auto& arg : c.args) shown += "[" + arg.substr(0, 40) + "]";
    EXPECT_EQ(describe(parse_link_request(c.args)), c.expected) << shown;
  }
}

TEST(LinkGrammar, ArgumentsArriveAsRepairedText) {
  // Each ill-formed piece becomes one U+FFFD, and lengths count the result.
  const Args raw{"favorite", "Axe\xFF", "\xE2\x88"};
  const Args text = arguments_as_text(raw);
  EXPECT_EQ(text, (Args{"favorite", "Axe\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
  // "favorite" is 8 bytes, "Axe" with its three-byte replacement 6, and the lone replacement 3.
  // The words are added up without separators.
  EXPECT_EQ(request_length(text), 8u + 6u + 3u);
  EXPECT_EQ(describe(parse_link_request(text)), "favorite [Axe\xEF\xBF\xBD \xEF\xBF\xBD]");
}

TEST(LinkGrammar, JoinRestArgs) {
  EXPECT_EQ(join_rest_args({"roll"}), "");
  // The first word is left out and the others are joined with one space each. The empty word keeps
  // its place, hence two spaces in a row.
  EXPECT_EQ(join_rest_args({"roll", "2d6", "", "+3"}), "2d6  +3");
}

TEST(LinkGrammar, ErrorCodesKeepTheirOrder) {
  const char* names[] = {"too_long",          "not_dicewick",      "unknown_action",   "bad_character",
                         "forbidden_part",    "extra_segments",    "missing",          "bad_encoding",
                         "control_character", "not_an_expression", "unknown_favorite", "unknown_arguments"};
  // The cast ties each name to its number, so inserting or moving an enumerator fails here. One
  // added at the end needs a new name and a higher bound to be covered.
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(link_error_name(static_cast<LinkError>(i)), names[i]);
}

}  // namespace
}  // namespace dicewick::links::request
