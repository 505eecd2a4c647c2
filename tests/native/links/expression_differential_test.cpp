// The native expression check and the page's notation engine must agree on
// every ASCII text: the same verdict, the same failure kind, the same terms.
// Numbers stay below 2^64, where the native check saturates and the page
// counts exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "links/expression.hpp"
#include "support/temp_folder.hpp"

namespace dicewick::links::expression {
namespace {

namespace fs = std::filesystem;

// Four steps up from this source file: links, native, tests, root. It needs the path known at
// compile time to be valid when the test runs.
fs::path repository_root() { return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path(); }

// Writes expressions that are mostly close to valid. With the same seed and the same standard
// library it gives the same texts again, so a disagreement can be repeated.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  std::string expression() {
    std::string text = blanks();
    // Usually up to five terms; one text in ten may have up to 24.
    const int terms = pick(1, chance(10) ? 24 : 5);
    for (int i = 0; i < terms; ++i) {
      // The first term seldom gets a sign. Between terms sign() may return nothing, which leaves
      // two terms side by side.
      if (i > 0 || chance(20)) text += sign();
      text += blanks();
      text += chance(60) ? dice_term() : digits();
      text += blanks();
    }
    if (chance(25)) mutate(text);
    return text;
  }

 private:
  // Both ends are included, so an index into an array goes up to its size less one.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  std::string blanks() {
    static const char kBlank[] = {' ', '\t', '\n', '\v', '\f', '\r'};
    std::string out;
    if (!chance(15)) return out;
    for (int n = pick(1, 3); n > 0; --n) out.push_back(kBlank[pick(0, 5)]);
    return out;
  }

  std::string sign() {
    const int roll = pick(1, 20);
    if (roll == 1) return "";
    if (roll == 2) return "+-";
    // The rolls from 3 to 20 are split evenly, nine for each sign.
    return roll % 2 ? "+" : "-";
  }

  // Mostly small counts and sizes near the allowed ones; now and then long
  // digit strings and leading zeros, always below 2^64.
  std::string digits() {
    std::string out;
    if (chance(10)) out += std::string(pick(1, 3), '0');
    const int kind = pick(1, 100);
    if (kind <= 55) {
      out += std::to_string(pick(0, 12));
    } else if (kind <= 80) {
      static const int kSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 20, 50, 99, 100, 101, 1000};
      out += std::to_string(kSizes[pick(0, 15)]);
    } else if (kind <= 92) {
      // Includes 2^64 - 1, the largest value of 64 bits, and 2^53 with its successor, which a
      // double cannot tell apart.
      static const char* kEdges[] = {"100000000",        "100000001",       "99999999", "18446744073709551615",
                                     "9007199254740993", "9007199254740992"};
      out += kEdges[pick(0, 5)];
    } else {
      out += std::to_string(pick(1, 9));
      // At most 18 digits in all, while 2^64 has 20.
      for (int n = pick(1, 17); n > 0; --n) out.push_back(static_cast<char>('0' + pick(0, 9)));
    }
    return out;
  }

  // Each part may be missing: the count, the faces, and the number after a rule.
  std::string dice_term() {
    std::string out;
    if (!chance(20)) out += digits();
    out += chance(15) ? "D" : "d";
    if (!chance(3)) out += digits();
    if (chance(30)) {
      // The four rules in mixed case, together with near misses such as "hk".
      static const char* kRules[] = {"kh", "kl", "dh", "dl", "KH", "Dl", "k", "h", "kx", "hk"};
      out += kRules[pick(0, 9)];
      if (!chance(8)) out += chance(50) ? std::to_string(pick(0, 5)) : digits();
    }
    return out;
  }

  void mutate(std::string& text) {
    static const char kNoise[] = "+-dDkhlx%#.,0123456789 \t\x01\x1f\x7f";
    const int operation = pick(1, 4);
    // An empty text has no last position, so it takes 0 instead of a range that ends at -1.
    const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(pick(0, static_cast<int>(text.size()) - 1));
    // Less 2, because sizeof also counts the closing zero byte, which must not be picked.
    const char noise = kNoise[pick(0, static_cast<int>(sizeof(kNoise)) - 2)];
    if (operation == 1) text.insert(at, 1, noise);
    if (operation == 2 && !text.empty()) text.erase(at, 1);
    if (operation == 3 && !text.empty()) text[at] = noise;
    // Brings a text of up to 100 characters to a length between 100 and 125: one of 40 gets 60 to
    // 85 ones. A longer text grows by at most 25.
    if (operation == 4)
      text.append(static_cast<std::size_t>(pick(100, 125)) - std::min<std::size_t>(text.size(), 100), '1');
  }

  std::mt19937 random_;
};

// Puts the native result into the form that the page's script prints, so that the two can be
// compared as JSON. A refused text yields its error code alone.
Json native_verdict(const std::string& text) {
  const ParsedExpression parsed = parse_dice_expression(text);
  if (!parsed.ok()) return Json{{"code", expression_error_name(*parsed.error)}};
  Json terms = Json::array();
  for (const auto& term : parsed.terms) {
    if (const auto* number = std::get_if<NumberTerm>(&term)) {
      terms.push_back(Json{{"kind", "number"}, {"value", number->value}});
      continue;
    }
    const auto& die = std::get<DiceTerm>(term);
    Json written{{"kind", "dice"}, {"sign", die.negative ? -1 : 1}, {"count", die.count}, {"faces", die.faces}};
    static const char* kRules[] = {"", "kh", "kl", "dh", "dl"};
    // Without a rule both keys stay out, since an extra key would already make the two sides
    // unequal.
    if (die.rule != KeepDrop::None) {
      // Indexed by the enum's value, so the names must stand in the order of KeepDrop.
      written["rule"] = kRules[static_cast<int>(die.rule)];
      written["limit"] = die.n;
    }
    terms.push_back(written);
  }
  return Json{{"code", "ok"}, {"terms", terms}};
}

TEST(ExpressionDifferential, NativeCheckAgreesWithThePageEngine) {
  const fs::path engine = repository_root() / "ui" / "src" / "dice" / "notation.js";
  const fs::path script = repository_root() / "tests" / "native" / "links" / "page_engine_verdicts.mjs";
  if (!fs::exists(engine)) GTEST_SKIP() << "the page's notation engine is not in this tree: " << engine;
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";

  Generator generator(20261219);
  // The hand-picked texts come first, then generated ones fill the list up to 30000.
  std::vector<std::string> texts{"", " ", "2d6+3", "+-3", "-1d4", "3-0", "02d06", "d", "1d20kh1dl1"};
  while (texts.size() < 30000) texts.push_back(generator.expression());

  const testing::TempFolder folder("dicewick-differential");
  const fs::path input = folder / "texts.json";
  // The unnamed stream closes at the end of this statement, so the file is complete before node
  // reads it.
  std::ofstream(input) << Json(texts).dump();
  const std::string command = "node '" + script.string() + "' '" + engine.string() + "' '" + input.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[65536];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // Called only after the output has been read to its end; node could otherwise block on a full
  // pipe while this side waits for it.
  const int status = ::pclose(pipe);
  ASSERT_EQ(status, 0) << "node failed";

  std::istringstream lines(output);
  std::string line;
  std::size_t index = 0, accepted = 0, disagreements = 0;
  // Line n answers text n, so the order of the script's output is what ties a verdict to its text.
  while (std::getline(lines, line) && index < texts.size()) {
    const Json page = Json::parse(line);
    const Json native = native_verdict(texts[index]);
    accepted += native["code"] == "ok";
    // Every mismatch is counted, but only the first ten are printed.
    if (page != native && ++disagreements <= 10) {
      ADD_FAILURE() << "text " << Json(texts[index]).dump() << "\n page:   " << page.dump()
                    << "\n native: " << native.dump();
    }
    ++index;
  }
  EXPECT_EQ(index, texts.size()) << "the page engine answered fewer texts";
  EXPECT_EQ(disagreements, 0u);
  // The set must exercise both sides.
  EXPECT_GT(accepted, texts.size() / 10);
  // With 30000 texts, more than 3000 and fewer than 27000 must be accepted; outside that range the
  // generator would hardly test one of the two sides.
  EXPECT_LT(accepted, texts.size() * 9 / 10);
}

}  // namespace
}  // namespace dicewick::links::expression
