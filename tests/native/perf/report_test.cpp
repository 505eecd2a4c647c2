/*
 * Checks which performance reports are accepted and what the report command does with them.
 * report_is_valid takes either a JSON array of two samples or a short failure line.
 * handle_perf_report is run with a Recorder in place of real output and process end, so answers,
 * printed lines and ends can be counted across several calls.
 */
#include "perf/report.hpp"

#include <gtest/gtest.h>

#include <string>

using dicewick::perf::report_is_valid;

namespace {

// Both parts go in unescaped. That lets a row supply broken or reordered fields through rest, but
// a quote in the expression would end the string early.
std::string sample(const std::string& expression,
                   const std::string& rest = R"("runs":200,"p50":1.5,"p95":2.5,"max":3.0)") {
  return R"({"expression":")" + expression + R"(",)" + rest + "}";
}

std::string report(const std::string& first, const std::string& second) { return "[" + first + "," + second + "]"; }

// The order is part of the form: 1d20 first, then 100d6. The same two samples swapped are refused.
const std::string kGood = report(sample("1d20"), sample("100d6"));

}  // namespace

TEST(PerfReport, AcceptsAndRefuses) {
  struct Case {
    std::string name;
    std::string text;
    // Some rows sit just past a limit: 4294967296 is 2^32, one above the largest 32-bit count, and
    // 1e400 is beyond what a double can hold. Spaces around the JSON pass but a line feed does
    // not. The C1 row is written as two literals because the "b" would otherwise be read as part
    // of the hex escape.
    bool valid;
  } cases[] = {
      {"documented form", kGood, true},
      {"white space around", "  " + kGood + " ", true},
      {"array form of a sample", report(R"(["1d20",200,1,2,3])", sample("100d6")), true},
      {"keys in another order", report(R"({"max":3,"p95":2,"p50":1,"runs":5,"expression":"1d20"})", sample("100d6")),
       true},
      {"p95 below p50 is not compared", report(sample("1d20", R"("runs":1,"p50":9,"p95":1,"max":0)"), sample("100d6")),
       true},
      {"negative zero counts as zero",
       report(sample("1d20", R"("runs":1,"p50":-0.0,"p95":0,"max":0)"), sample("100d6")), true},
      {"failure report", "failed: x", true},
      {"failure prefix alone", "failed: ", false},
      {"wrong order", report(sample("100d6"), sample("1d20")), false},
      {"expression case", report(sample("1D20"), sample("100d6")), false},
      {"three samples", "[" + sample("1d20") + "," + sample("100d6") + "," + sample("100d6") + "]", false},
      {"runs zero", report(sample("1d20", R"("runs":0,"p50":1,"p95":2,"max":3)"), sample("100d6")), false},
      {"runs as a float", report(sample("1d20", R"("runs":200.0,"p50":1,"p95":2,"max":3)"), sample("100d6")), false},
      {"runs above 32 bits", report(sample("1d20", R"("runs":4294967296,"p50":1,"p95":2,"max":3)"), sample("100d6")),
       false},
      {"negative time", report(sample("1d20", R"("runs":1,"p50":-1,"p95":2,"max":3)"), sample("100d6")), false},
      {"time out of range", report(sample("1d20", R"("runs":1,"p50":1e400,"p95":2,"max":3)"), sample("100d6")), false},
      {"extra key", report(sample("1d20", R"("runs":1,"p50":1,"p95":2,"max":3,"note":1)"), sample("100d6")), false},
      {"key twice", report(sample("1d20", R"("runs":1,"runs":2,"p50":1,"p95":2,"max":3)"), sample("100d6")), false},
      {"missing key", report(sample("1d20", R"("runs":1,"p50":1,"p95":2)"), sample("100d6")), false},
      {"text after the bracket", kGood + "x", false},
      {"byte-order mark", "\xEF\xBB\xBF" + kGood, false},
      {"tab inside", "failed: a\tb", false},
      {"line feed around the JSON", kGood + "\n", false},
      {"C1 control",
       "failed: a\xC2\x85"
       "b",
       false},
      {"not JSON", "[", false},
  };
  for (const auto& c : cases) EXPECT_EQ(report_is_valid(c.text), c.valid) << c.name;
}

TEST(PerfReport, LengthIsCountedInCharacters) {
  // The prefix has 8 characters, so 192 more make exactly 200, the longest accepted.
  const std::string ascii200 = "failed: " + std::string(192, 'x');
  EXPECT_TRUE(report_is_valid(ascii200));
  EXPECT_FALSE(report_is_valid(ascii200 + "x"));
  std::string wide200 = "failed: ";
  // Ends at 8 + 192 * 4 = 776 bytes but still 200 characters, so a limit counted in bytes would
  // refuse it.
  for (int i = 0; i < 192; ++i) wide200 += "\xF0\x9F\x8E\xB2";  // four bytes each
  EXPECT_TRUE(report_is_valid(wide200));
  EXPECT_FALSE(report_is_valid(wide200 + "\xC3\xA9"));
}

#include <atomic>
#include <vector>

#include "perf/commands.hpp"

namespace {

// Stands in for the outside world of the command and keeps what it was told to do, in order.
struct Recorder {
  std::vector<std::string> answers, lines;
  int ends = 0;
  // Kept here and not in the effects, so that calls made with separate effects objects share it
  // and a later report can tell that one was already printed.
  std::atomic<bool> printed{false};

  // The callbacks capture this and printed is passed by address, so the Recorder has to outlive
  // the effects it hands out.
  dicewick::perf::ReportEffects effects(bool enabled) {
    dicewick::perf::ReportEffects e;
    e.enabled = enabled;
    e.printed = &printed;
    e.respond = [this](dicewick::platform::Answer a) {
      answers.push_back(a.kind == dicewick::platform::Answer::Kind::Error ? "error: " + a.body : a.body);
    };
    // Copies the line into a string, since a string_view doesn't keep its text alive.
    e.print = [this](std::string_view line) { lines.emplace_back(line); };
    e.end = [this] { ++ends; };
    return e;
  }
};

}  // namespace

TEST(PerfReportCommand, FirstReportPrintsAndEndsLaterOnesOnlyAnswer) {
  Recorder r;
  dicewick::perf::handle_perf_report(kGood, r.effects(true));
  dicewick::perf::handle_perf_report("failed: again", r.effects(true));
  // Even an invalid report gets only its error answer here. The line "refused" is printed only
  // when the first report is the bad one.
  dicewick::perf::handle_perf_report("nonsense", r.effects(true));
  EXPECT_EQ(r.answers,
            (std::vector<std::string>{"null", "null", std::string("error: ") + dicewick::perf::kReportRefused}));
  EXPECT_EQ(r.lines, std::vector<std::string>{kGood});
  EXPECT_EQ(r.ends, 1);
}

TEST(PerfReportCommand, RefusedReportPrintsRefusedAndFlagOffPrintsNothing) {
  Recorder on;
  dicewick::perf::handle_perf_report("failed: ", on.effects(true));
  // The prefix without a reason is invalid. The refused text itself is not printed, and the run
  // still ends once.
  EXPECT_EQ(on.lines, std::vector<std::string>{"refused"});
  EXPECT_EQ(on.ends, 1);

  Recorder off;
  dicewick::perf::handle_perf_report(kGood, off.effects(false));
  dicewick::perf::handle_perf_report("x", off.effects(false));
  // With the flag off each call is still answered, so the caller isn't left waiting, but nothing
  // is printed or ended, whether the report is valid or not.
  EXPECT_EQ(off.answers.size(), 2u);
  EXPECT_TRUE(off.lines.empty());
  EXPECT_EQ(off.ends, 0);
}
