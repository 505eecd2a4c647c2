/*
 * Sends one message as JSON and reduces the answer to a PostOutcome. HttpWebhookPoster builds the
 * body, makes the request and keeps the status and the retry-after value; classify_response then
 * maps these to a kind and, for a 429, a pause. Parsing is strict, and a retry-after that cannot
 * be read leads to the default pause rather than a failure.
 */
#include "share/webhook_poster.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json.hpp"

namespace dicewick::share {

namespace {

constexpr std::chrono::seconds kDefaultPause{5};
constexpr double kShortestPause = 1.0;
constexpr double kLongestPause = 600.0;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// sign? (digits ("." digits?)? | "." digits) (("e" | "E") sign? digits)?
bool is_decimal_number(std::string_view text) {
  // Digits are counted on both sides of the point, so "5." and ".5" pass while "." has none and
  // fails. "1e" fails for lack of exponent digits. Anything left over, as in "5 s", fails the
  // final comparison.
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace

std::string webhook_body(const WebhookMessage& message) {
  Json body = Json::object();
  body["content"] = message.content;
  body["allowed_mentions"] = Json{{"parse", Json::array()}};
  body["flags"] = message.flags;
  // Invalid UTF-8 in the content is written as the replacement character; the library's default
  // handler would throw instead.
  return body.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::optional<double> parse_retry_after(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (!(byte >= 0x20 && byte <= 0x7E) && c != '\t') return std::nullopt;
  }
  while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
  // This must come before from_chars, which would also read "inf" and "nan". It refuses an empty
  // text too, so front() below has a character to look at.
  if (!is_decimal_number(value)) return std::nullopt;
  const bool plus = value.front() == '+';
  if (plus) value.remove_prefix(1);  // from_chars takes no "+"
  double seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinite or zero, with its sign.
    const bool negative = value.front() == '-';
    const auto e = value.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && value[e + 1] == '-';
    seconds = tiny ? 0.0 : HUGE_VAL;
    if (negative) seconds = -seconds;
    return seconds;
  }
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return seconds;
}

PostOutcome classify_response(const std::optional<WebhookResponse>& response) {
  if (!response) return {PostKind::Failed};
  const auto status = response->status;
  if (status >= 200 && status <= 299) return {PostKind::Posted};
  if (status == 401 || status == 403 || status == 404) return {PostKind::Gone};
  if (status != 429) return {PostKind::Failed};
  std::chrono::nanoseconds pause = kDefaultPause;
  // -0 compares equal to 0 and counts as 0; NaN compares false.
  if (response->retry_after && std::isfinite(*response->retry_after) && *response->retry_after >= 0.0) {
    // Clamping comes before the conversion, so the product is at most 6e11 and fits the integer. A
    // value of 0.2 gives 1 s, 2.5 gives 2.5 s and 4000 gives 600 s. Negative and infinite values
    // skip this and keep the 5 s default.
    const double seconds = std::clamp(*response->retry_after, kShortestPause, kLongestPause);
    pause = std::chrono::nanoseconds(std::llround(seconds * 1e9));
  }
  return {PostKind::RateLimited, pause};
}

std::optional<WebhookResponse> HttpWebhookPoster::post(const std::string& link, const WebhookMessage& message) {
  platform::HttpsPost request{link, {{"Content-Type", "application/json; charset=utf-8"}}, webhook_body(message)};
  const auto answer = client_->post(request);
  if (!answer) return std::nullopt;
  WebhookResponse response(answer->status);
  for (const auto& [name, value] : answer->headers) {
    // The comparison is exact, so it matches the lower-case name only. The first match ends the
    // search even when its value cannot be parsed.
    if (name == "retry-after") {
      response.retry_after = parse_retry_after(value);
      break;
    }
  }
  return response;
}

}  // namespace dicewick::share
