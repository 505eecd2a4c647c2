/*
 * Pins down the stored format of settings and favorites in both directions: which JSON texts and
 * values the readers accept, and the exact bytes the writers produce. Settings text goes through
 * the strict parser and then the record reader, while the tests for single values parse leniently
 * and exercise just the reader. The writer tests compare whole strings, so key order, indentation
 * and left-out members are all part of the contract. One test reads the written bytes back and
 * expects the same record.
 */
#include <gtest/gtest.h>

#include <string>

#include "persist/records.hpp"

namespace {

using namespace dicewick::persist;
using dicewick::Json;
using dicewick::parse_json_strict;

// Joins both stages and folds their failures into nullopt, so a refused text does not tell whether
// the parser or the record reader turned it down.
std::optional<Settings> settings_from_text(const std::string& text) {
  auto value = parse_json_strict(text);
  if (!value) return std::nullopt;
  auto settings = read_settings(value.value());
  if (!settings) return std::nullopt;
  return settings.value();
}

// Left without its closing brace on purpose: a case appends either "}" or a comma, more members
// and the brace.
constexpr const char* kMinimal = R"({"schemaVersion":2,"shortcut":"Ctrl+K","seeded":true)";

struct TextCase {
  const char* label;
  std::string text;
  bool accepted;
};

// The grammar cases allow the four JSON white space characters around the value and nothing else.
// Integers are judged by how they are written: 2.0 and 2e0 equal 2 but are refused, and so is -0.
// The reader checks the range of schemaVersion and not whether the version is supported:
// 4294967295, the largest 32-bit value, passes and 4294967296 does not.
TEST(StoredSettingsReader, AcceptsStrictJsonAndRefusesEverythingElse) {
  const std::string m = kMinimal;
  // The NUL is added through std::string(1, '\0') because a plain literal would end there and
  // "junk" would never reach the parser. In the cases with odd bytes the raw literal is
  // interrupted, since escapes such as \xC3 are not processed inside R"(...)".
  const std::vector<TextCase> cases = {
      {"minimal record", m + "}", true},
      {"white space around the value", " \t\r\n" + m + "} \n", true},
      {"unknown key", m + R"(,"later":{"x":[1,2]}})", true},
      {"byte-order mark", "\xEF\xBB\xBF" + m + "}", false},
      {"line comment", "// settings\n" + m + "}", false},
      {"block comment", m + "/* x */}", false},
      {"trailing comma", m + ",}", false},
      {"text after the value", m + "} {}", false},
      {"NUL byte after the value", m + "}" + std::string(1, '\0') + "junk", false},
      {"schemaVersion 2.0", R"({"schemaVersion":2.0,"shortcut":"a","seeded":true})", false},
      {"schemaVersion 2e0", R"({"schemaVersion":2e0,"shortcut":"a","seeded":true})", false},
      {"schemaVersion \"2\"", R"({"schemaVersion":"2","shortcut":"a","seeded":true})", false},
      {"schemaVersion -0", R"({"schemaVersion":-0,"shortcut":"a","seeded":true})", false},
      {"schemaVersion at the 32-bit limit", R"({"schemaVersion":4294967295,"shortcut":"a","seeded":true})", true},
      {"schemaVersion past the 32-bit limit", R"({"schemaVersion":4294967296,"shortcut":"a","seeded":true})", false},
      {"lastUpdateCheck at the 64-bit limit", m + R"(,"lastUpdateCheck":18446744073709551615})", true},
      {"lastUpdateCheck past the 64-bit limit", m + R"(,"lastUpdateCheck":18446744073709551616})", false},
      {"negative lastUpdateCheck", m + R"(,"lastUpdateCheck":-1})", false},
      {"shortcut null", R"({"schemaVersion":2,"shortcut":null,"seeded":true})", false},
      {"shortcut missing", R"({"schemaVersion":2,"seeded":true})", false},
      {"shortcut a number", R"({"schemaVersion":2,"shortcut":5,"seeded":true})", false},
      {"seeded as a string", R"({"schemaVersion":2,"shortcut":"a","seeded":"true"})", false},
      {"seeded as 1", R"({"schemaVersion":2,"shortcut":"a","seeded":1})", false},
      {"invalid UTF-8 in a string",
       R"({"schemaVersion":2,"shortcut":"a)"
       "\xC3\x28"
       R"(","seeded":true})",
       false},
      {"encoded surrogate in a string",
       R"({"schemaVersion":2,"shortcut":")"
       "\xED\xA0\x80"
       R"(","seeded":true})",
       false},
      {"lone high surrogate escape", R"({"schemaVersion":2,"shortcut":"\ud800","seeded":true})", false},
      {"lone low surrogate escape", R"({"schemaVersion":2,"shortcut":"\udc00x","seeded":true})", false},
      {"surrogate pair escape", R"({"schemaVersion":2,"shortcut":"\ud83c\udfb2","seeded":true})", true},
      {"raw control character in a string",
       R"({"schemaVersion":2,"shortcut":")"
       "\x01"
       R"(","seeded":true})",
       false},
      {"diceColor a number", m + R"(,"diceColor":7})", false},
      {"threeD as 0", m + R"(,"threeD":0})", false},
      {"lastCustom with a bad mode", m + R"(,"lastCustom":{"name":"","expression":"d6","mode":"Normal"}})", false},
      {"lastCustom null", m + R"(,"lastCustom":null})", true},
      {"an array", "[2,\"a\",true]", false},
      {"empty text", "", false},
  };
  // EXPECT with the label, not ASSERT, so one wrong case does not hide the others.
  for (const auto& c : cases) {
    EXPECT_EQ(settings_from_text(c.text).has_value(), c.accepted) << c.label;
  }
}

TEST(StoredSettingsReader, OptionalKeysNullOrMissingAreUnsetAndTheLastDuplicateCounts) {
  auto minimal = settings_from_text(std::string(kMinimal) + "}");
  ASSERT_TRUE(minimal);
  // Relies on a default Settings having the same schema version as the text, and on its optional
  // members being unset.
  Settings expected;
  expected.shortcut = "Ctrl+K";
  expected.seeded = true;
  EXPECT_EQ(*minimal, expected);

  auto nulls = settings_from_text(std::string(kMinimal) +
                                  R"(,"threeD":null,"diceColor":null,"allowLinks":null,"lastCustom":null})");
  ASSERT_TRUE(nulls);
  EXPECT_EQ(*nulls, expected);

  // For a repeated key the later value wins, also when the keys are not neighbours: "First" gives
  // way to "Second", and threeD true to false.
  auto twice = settings_from_text(
      R"({"schemaVersion":2,"shortcut":"First","seeded":true,"shortcut":"Second","threeD":true,"threeD":false})");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->shortcut, "Second");
  EXPECT_EQ(twice->three_d, std::optional<bool>(false));
}

// An unset threeD is still written, as null, while the other unset optional members are left out.
// The file ends at the brace, without a newline.
TEST(StoredSettingsWriter, DefaultRecordByteForByte) {
  EXPECT_EQ(settings_file_bytes(Settings{}),
            "{\n"
            "  \"schemaVersion\": 2,\n"
            "  \"shortcut\": \"Alt+Shift+D\",\n"
            "  \"seeded\": false,\n"
            "  \"threeD\": null\n"
            "}");
}

// The input lists its keys in nearly reverse order and gives lastCustom as an array. The output
// has the fixed order and lastCustom as an object, which shows that the writer works from the
// record and keeps nothing of the source text. The unknown "x" is lost for the same reason.
TEST(StoredSettingsWriter, EveryMemberInKeyOrderAndUnknownKeysDropped) {
  auto read = settings_from_text(
      R"({"lastCustom":["Hit","1d20","advantage"],"discordName":"Ana","allowLinks":false,"naturalOneSound":false,)"
      R"("naturalTwentySound":true,"diceSounds":false,"trayColor":"#402f26","diceColor":"onyx",)"
      R"("lastUpdateCheck":1700000000,"threeD":false,"seeded":true,"shortcut":"Ctrl+Shift+R","schemaVersion":2,"x":1})");
  ASSERT_TRUE(read);
  EXPECT_EQ(settings_file_bytes(*read),
            "{\n"
            "  \"schemaVersion\": 2,\n"
            "  \"shortcut\": \"Ctrl+Shift+R\",\n"
            "  \"seeded\": true,\n"
            "  \"threeD\": false,\n"
            "  \"lastUpdateCheck\": 1700000000,\n"
            "  \"diceColor\": \"onyx\",\n"
            "  \"trayColor\": \"#402f26\",\n"
            "  \"diceSounds\": false,\n"
            "  \"naturalTwentySound\": true,\n"
            "  \"naturalOneSound\": false,\n"
            "  \"allowLinks\": false,\n"
            "  \"discordName\": \"Ana\",\n"
            "  \"lastCustom\": {\n"
            "    \"name\": \"Hit\",\n"
            "    \"expression\": \"1d20\",\n"
            "    \"mode\": \"advantage\"\n"
            "  }\n"
            "}");
  // And it reads back to the same record.
  EXPECT_EQ(settings_from_text(settings_file_bytes(*read)), read);
}

TEST(StoredWriter, EscapesOnlyQuoteBackslashAndControls) {
  Settings s;
  // The length counts bytes, not characters: the two sequences beyond ASCII take 2 and 4 bytes,
  // which brings the total to 27.
  s.shortcut = std::string("q\" b\\ s/ \x7f \xC3\xA9 \xF0\x9F\x8E\xB2 \b\t\n\f\r \x01\x1f", 27);
  const std::string bytes = settings_file_bytes(s);
  EXPECT_NE(bytes.find(R"("q\" b\\ s/ )"
                       "\x7f \xC3\xA9 \xF0\x9F\x8E\xB2"
                       R"( \b\t\n\f\r \u0001\u001f")"),
            std::string::npos)
      << bytes;
  // The shortcut contains a real newline, so this holds just because it is escaped; the compact
  // form stays on one line.
  EXPECT_EQ(dicewick::to_compact(settings_to_json(s)).find('\n'), std::string::npos);
}

// An empty list is written as [] on one line instead of being opened and closed on two. Unset
// members of a favorite are omitted, with no null as for threeD in the settings.
TEST(StoredFavoritesWriter, ListAndEmptyListForms) {
  Favorites empty;
  EXPECT_EQ(favorites_file_bytes(empty), "{\n  \"schemaVersion\": 1,\n  \"favorites\": []\n}");
  Favorites one;
  // The values are positional: the sixth is the one written as "critical", and the nullopt before
  // and after it leave no trace in the output.
  one.favorites.push_back(Favorite{"a", "Axe", "1d20", RollMode::Disadvantage, std::nullopt, "2d6", std::nullopt});
  EXPECT_EQ(favorites_file_bytes(one),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"favorites\": [\n"
            "    {\n"
            "      \"id\": \"a\",\n"
            "      \"name\": \"Axe\",\n"
            "      \"expression\": \"1d20\",\n"
            "      \"mode\": \"disadvantage\",\n"
            "      \"critical\": \"2d6\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

// Shared by the reader tests below; these texts are all valid JSON, so a refusal comes from the
// reader.
struct ValueCase {
  const char* json;
  bool accepted;
};

// In the array form position replaces the key. The first four values are required and may not be
// null; up to three optional ones follow, where null or a missing tail means unset. So 4 to 7
// values are accepted, and 3 or 8 are refused.
TEST(FavoriteReader, ObjectAndArrayForms) {
  const std::vector<ValueCase> cases = {
      {R"({"id":"a","name":"A","expression":"d6","mode":"normal"})", true},
      {R"({"mode":"normal","expression":"d6","name":"A","id":"a","damage":null})", true},
      {R"({"id":"a","expression":"d6","mode":"normal"})", false},
      {R"({"id":"a","name":null,"expression":"d6","mode":"normal"})", false},
      {R"({"id":"a","name":"A","expression":"d6","mode":"normal","shortcut":3})", false},
      {R"(["a","A","d6"])", false},
      {R"(["a","A","d6","normal"])", true},
      {R"(["a","A","d6","normal","1d8"])", true},
      {R"(["a","A","d6","normal",null,"2d8"])", true},
      {R"(["a","A","d6","normal","1d8","2d8","Ctrl+1"])", true},
      {R"(["a","A","d6","normal","1d8","2d8","Ctrl+1","extra"])", false},
      {R"(["a",null,"d6","normal"])", false},
      {R"("a")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_favorite(Json::parse(c.json)).ok(), c.accepted) << c.json;

  auto only_required =
      read_favorite(Json::parse(R"({"id":"a","name":"A","expression":"d6","mode":"normal","damage":null})"));
  ASSERT_TRUE(only_required);
  EXPECT_FALSE(only_required.value().damage);
  // A damage read as null is not written back, so null and missing end up as the same stored form.
  EXPECT_EQ(dicewick::to_compact(favorite_to_json(only_required.value())),
            R"({"id":"a","name":"A","expression":"d6","mode":"normal"})");
  auto array = read_favorite(Json::parse(R"(["a","A","d6","advantage",null,"2d8","Ctrl+1"])"));
  ASSERT_TRUE(array);
  EXPECT_EQ(array.value(), (Favorite{"a", "A", "d6", RollMode::Advantage, std::nullopt, "2d8", "Ctrl+1"}));
}

// This record has no optional members, so its array form needs exactly three values, and a fourth
// is refused even when it is null. An empty name is fine as long as it is present.
TEST(LastCustomReader, ObjectAndExactlyThreeValueArray) {
  const std::vector<ValueCase> cases = {
      {R"({"name":"","expression":"2d6","mode":"normal"})", true},
      {R"(["","2d6","normal"])", true},
      {R"(["","2d6"])", false},
      {R"(["","2d6","normal",null])", false},
      {R"({"name":"","expression":"2d6"})", false},
      {R"({"name":"","expression":"2d6","mode":null})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_last_custom(Json::parse(c.json)).ok(), c.accepted) << c.json;
}

// A mode is either its lower-case word or an object with that word as its sole key and null as the
// value. Any other value under the key, a second key or an empty object is refused.
TEST(RollModeReader, WordsAndSingleMemberObjectsOnly) {
  struct Case {
    const char* json;
    std::optional<RollMode> mode;
  };
  const std::vector<Case> cases = {
      {R"("normal")", RollMode::Normal},
      {R"("advantage")", RollMode::Advantage},
      {R"("disadvantage")", RollMode::Disadvantage},
      {R"({"disadvantage":null})", RollMode::Disadvantage},
      {R"("Normal")", std::nullopt},
      {R"("ADVANTAGE")", std::nullopt},
      {R"({"advantage":true})", std::nullopt},
      {R"({"advantage":null,"normal":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"Normal":null})", std::nullopt},
      {R"(0)", std::nullopt},
      {R"(null)", std::nullopt},
      {R"(["normal"])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto mode = read_roll_mode(Json::parse(c.json));
    // A failed read becomes nullopt, so one comparison covers both the accepted modes and the
    // refusals.
    EXPECT_EQ(mode.ok() ? std::optional<RollMode>(mode.value()) : std::nullopt, c.mode) << c.json;
  }
  EXPECT_EQ(write_roll_mode(RollMode::Disadvantage), Json("disadvantage"));
  EXPECT_EQ(dicewick::to_compact(write_last_custom(std::nullopt)), "null");
}

// A color is either 1 to 24 lower-case letters and hyphens, or # and six hex digits in either
// case. The first form is checked by shape and not against a list of presets, which is why "-" and
// 24 times 'a' pass, while "onyx2" fails on its digit.
TEST(ColorRule, PresetIdsAndSixDigitHexOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"copper", true},
      {"dark-felt", true},
      {"-", true},
      {"#d67a3e", true},
      {"#D67A3E", true},
      {std::string(24, 'a'), true},
      {"Copper", false},
      {"dark_felt", false},
      {"onyx2", false},
      {"#abc", false},
      {"d67a3e", false},
      {"", false},
      {std::string(25, 'a'), false},
      {"#d67a3g", false},
      {"#d67a3e0", false},
      {"copper ", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_color(text), valid) << '"' << text << '"';
}

}  // namespace
