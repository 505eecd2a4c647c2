/*
 * Accepts or refuses the text of a benchmark report. Cheap checks on the text come first, then the
 * failure form, then a JSON parse that also watches for repeated keys. Each of the two samples is
 * reduced to five field pointers, whichever shape it has, and only then checked for types and
 * ranges. The final test fixes which expression stands in which place.
 */
#include "perf_report.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "text/utf8.hpp"

namespace dicewick::perf {

namespace {

constexpr std::size_t kMaxReportLength = 200;
constexpr std::string_view kFailedPrefix = "failed: ";

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto scalar = text::decode_next(text, pos);
    if (scalar && is_control(*scalar)) return true;
  }
  return false;
}

// Parses JSON, refusing any object that names a key twice (the reader would
// otherwise keep the last one silently).
bool parse_without_duplicate_keys(std::string_view text, Json& out) {
  // A stack with one key set per open object, so the same key in two sibling objects is no repeat:
  // the first set is popped before the second is pushed.
  std::vector<std::set<std::string>> seen;
  bool duplicate = false;
  auto callback = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: seen.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!seen.empty()) seen.pop_back();
        break;
      case Json::parse_event_t::key:
        // insert reports false for a key already in the set, so {"runs":1,"runs":2} sets the flag
        // at its second key.
        if (!seen.empty() && !seen.back().insert(parsed.get<std::string>()).second) duplicate = true;
        break;
      default: break;
    }
    // Keeps each parsed value; a repeat is only noted, and the result is refused after the parse.
    return true;
  };
  // With exceptions off, a syntax error comes back as a discarded value, which the next line
  // tests.
  out = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  return !out.is_discarded() && !duplicate;
}

bool is_time(const Json& value) {
  if (!value.is_number()) return false;
  const double time = value.get<double>();
  return std::isfinite(time) && time >= 0.0;
}

// The upper bound is 4294967295. The unsigned case goes first because is_number_integer also holds
// for unsigned values, which may exceed the signed range.
bool is_runs(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_integer()) {
    const auto runs = value.get<std::int64_t>();
    return runs >= 0 && runs <= static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max());
  }
  return false;
}

struct Sample {
  std::string expression;
  std::uint64_t runs = 0;
};

// A sample as an object with exactly its five keys, or as an array of the
// five values in key order.
bool read_sample(const Json& value, Sample& sample) {
  static const char* const kKeys[] = {"expression", "runs", "p50", "p95", "max"};
  // These point into value and are used only while it is alive; the expression is copied out at
  // the end.
  const Json* fields[5] = {};
  if (value.is_object()) {
    // Exactly five entries, with all five names found below, leaves no room for an unknown key.
    if (value.size() != 5) return false;
    for (int i = 0; i < 5; ++i) {
      auto it = value.find(kKeys[i]);
      if (it == value.end()) return false;
      fields[i] = &*it;
    }
  } else if (value.is_array()) {
    if (value.size() != 5) return false;
    for (int i = 0; i < 5; ++i) fields[i] = &value[static_cast<std::size_t>(i)];
  } else {
    return false;
  }
  if (!fields[0]->is_string() || !is_runs(*fields[1])) return false;
  for (int i = 2; i < 5; ++i) {
    if (!is_time(*fields[i])) return false;
  }
  sample.expression = fields[0]->get<std::string>();
  sample.runs = fields[1]->get<std::uint64_t>();
  return true;
}

}  // namespace

bool report_is_valid(std::string_view report) {
  if (text::count_code_points(report) > kMaxReportLength) return false;
  // This also refuses line breaks and tabs between tokens, which JSON itself would allow.
  if (has_control_character(report)) return false;
  if (report.substr(0, kFailedPrefix.size()) == kFailedPrefix) return report.size() > kFailedPrefix.size();

  // The JSON reader skips a byte-order mark silently; it is not JSON white space.
  if (report.substr(0, 3) == "\xEF\xBB\xBF") return false;
  Json parsed;
  if (!parse_without_duplicate_keys(report, parsed)) return false;
  if (!parsed.is_array() || parsed.size() != 2) return false;
  Sample first, second;
  if (!read_sample(parsed[0], first) || !read_sample(parsed[1], second)) return false;
  // Order counts: the same samples swapped are refused. Zero runs pass is_runs and fail here.
  return first.expression == "1d20" && second.expression == "100d6" && first.runs > 0 && second.runs > 0;
}

}  // namespace dicewick::perf
