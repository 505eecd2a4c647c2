/*
 * Decides whether a benchmark report is acceptable, going from plain text checks to a strict JSON
 * parse and then to the fields of both samples. The length and control-character checks cover
 * failure text and JSON alike, so an accepted report cannot contain a line break. Times are
 * checked in read_sample and dropped; the expression and run count go back to report_is_valid for
 * the final comparison.
 */
#include "perf/report.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json_fields.hpp"
#include "base/text/utf8.hpp"

namespace dicewick::perf {

namespace {

constexpr std::size_t kMaxReportLength = 200;
constexpr std::string_view kFailedPrefix = "failed: ";

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Bytes that yield no scalar are passed over here, not reported. The loop relies on decode_next
// moving pos forward.
bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto scalar = text::decode_next(text, pos);
    if (scalar && is_control(*scalar)) return true;
  }
  return false;
}

bool is_time(const Json& value) {
  if (!value.is_number()) return false;
  const double time = value.get<double>();
  return std::isfinite(time) && time >= 0.0;
}

// The unsigned case comes first because is_number_integer is true for unsigned values as well. A
// fraction or 5.0 is refused; 0 passes here and is refused in report_is_valid.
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
  static constexpr std::array<const char*, 5> kKeys{"expression", "runs", "p50", "p95", "max"};
  auto fields = fields_of(value, kKeys, kKeys.size(), "sample");
  // The size test catches extra keys: an object with the five keys and a sixth has size 6.
  if (!fields || (value.is_object() && value.size() != kKeys.size())) return false;
  // A field can be empty, so this must come before the dereferences below.
  for (const auto& field : fields.value()) {
    if (!field.value()) return false;
  }
  const auto& f = fields.value();
  if (!f[0].value()->is_string() || !is_runs(*f[1].value())) return false;
  for (int i = 2; i < 5; ++i) {
    if (!is_time(*f[i].value())) return false;
  }
  sample.expression = f[0].value()->get<std::string>();
  sample.runs = f[1].value()->get<std::uint64_t>();
  return true;
}

}  // namespace

bool report_is_valid(std::string_view report) {
  if (text::count_code_points(report) > kMaxReportLength) return false;
  if (has_control_character(report)) return false;
  // The bare prefix is refused: "failed: " is 8 bytes, while "failed: x" is 9 and passes.
  if (report.substr(0, kFailedPrefix.size()) == kFailedPrefix) return report.size() > kFailedPrefix.size();

  // The JSON reader skips a byte-order mark silently; it is not JSON white space.
  if (report.substr(0, 3) == "\xEF\xBB\xBF") return false;
  auto read = parse_json_strict(report, RepeatedKeys::Refuse);
  if (!read) return false;
  const Json& parsed = read.value();
  if (!parsed.is_array() || parsed.size() != 2) return false;
  Sample first, second;
  if (!read_sample(parsed[0], first) || !read_sample(parsed[1], second)) return false;
  return first.expression == "1d20" && second.expression == "100d6" && first.runs > 0 && second.runs > 0;
}

}  // namespace dicewick::perf
