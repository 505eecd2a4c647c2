/*
 * Checks the UTF-8 helpers and the number writer on fixed inputs, with bytes spelled as escapes so
 * that broken sequences can be written down.
 */
#include "base/text/utf8.hpp"

#include <gtest/gtest.h>

#include "base/text/number_format.hpp"

using namespace dicewick::text;

TEST(Utf8, ValidationTable) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},           // é
      {"\xF0\x9F\x8E\xB2", true},   // 🎲
      {"\xC0\xAF", false},          // overlong '/'
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},          // truncated
      {"\x80", false},              // lone continuation
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, RepairReplacesMaximalSubparts) {
  // The Unicode standard's example: each maximal subpart becomes one U+FFFD.
  const std::string input = "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64";
  const std::string fffd = "\xEF\xBF\xBD";
  // F1 80 80, E1 80 and C2 are each the start of a sequence that breaks off, so six bytes become
  // three marks before "b".
  EXPECT_EQ(repair_utf8(input), "a" + fffd + fffd + fffd + "b" + fffd + "c" + fffd + fffd + "d");
  // ED may not be followed by A0, so no two of these bytes belong together and each gets its own
  // mark.
  EXPECT_EQ(repair_utf8("\xED\xA0\x80"), fffd + fffd + fffd);
  EXPECT_EQ(repair_utf8("ok \xC3\xA9"), "ok \xC3\xA9");
}

TEST(Utf8, CountAndTrim) {
  // One, two and four bytes: seven in all, but three code points.
  EXPECT_EQ(count_code_points("a\xC3\xA9\xF0\x9F\x8E\xB2"), 3u);
  EXPECT_EQ(trim_unicode_white_space("\xE3\x80\x80 x y\t\xC2\xA0"), "x y");
  EXPECT_EQ(trim_unicode_white_space(" \n "), "");
  EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8B"
                                     "x"),
            "\xE2\x80\x8B"
            "x");  // ZWSP is not white space
}

TEST(NumberFormat, ShortestRoundTrip) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{414.0, "414.0"},   {517.5, "517.5"}, {0.1, "0.1"}, {-3.0, "-3.0"},
               {5e-324, "5e-324"}, {1e21, "1e21"},   {0.0, "0.0"}};
  for (const auto& c : cases) EXPECT_EQ(write_number(c.value), c.text);
  // JSON has no way to write infinity or NaN.
  EXPECT_EQ(write_number(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(write_number(std::numeric_limits<double>::quiet_NaN()), "null");
}
