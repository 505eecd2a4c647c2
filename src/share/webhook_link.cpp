/*
 * Decides whether a text is a Discord webhook link by consuming it from left to right: scheme,
 * host, path, id, token. A part that does not match ends the check with an empty result, and what
 * is accepted is returned as typed apart from the trimmed ends.
 */
#include "share/webhook_link.hpp"

#include <array>

namespace dicewick::share {

namespace {

constexpr std::size_t kMaxLinkBytes = 256;
constexpr std::size_t kMaxIdDigits = 20;
constexpr std::size_t kMaxTokenLength = 100;
constexpr std::array<std::string_view, 2> kWebhookHosts{"discord.com", "discordapp.com"};

bool is_link_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_token_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

// On a mismatch `rest` is left untouched. A text shorter than the prefix compares unequal, so no
// length check is needed.
bool take_prefix(std::string_view& rest, std::string_view prefix) {
  if (rest.substr(0, prefix.size()) != prefix) return false;
  rest.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::optional<std::string> validate_webhook_url(std::string_view text) {
  while (!text.empty() && is_link_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_link_blank(text.back())) text.remove_suffix(1);
  // The longest link the later checks could accept has 161 bytes, so this limit just bounds the
  // work spent on long input.
  if (text.size() > kMaxLinkBytes) return std::nullopt;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Inner blanks, control characters and non-ASCII bytes are refused here, before any part is
    // looked at.
    if (byte < 0x21 || byte > 0x7E) return std::nullopt;
  }
  std::string_view rest = text;
  if (!take_prefix(rest, "https://")) return std::nullopt;
  const auto host_end = rest.find('/');
  if (host_end == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, host_end);
  bool known_host = false;
  // The whole host must match exactly, so capitals, a port or a subdomain are refused.
  for (const auto allowed : kWebhookHosts) known_host = known_host || host == allowed;
  if (!known_host) return std::nullopt;
  rest.remove_prefix(host_end + 1);
  if (!take_prefix(rest, "api/")) return std::nullopt;
  // An optional version segment: "v" and one or two digits.
  const auto segment_end = rest.find('/');
  // "v10/webhooks/" has its slash at 3 and loses "v10/"; "webhooks/" has it at 8 and is left
  // alone. A segment such as "vx/" stays in place and fails the next prefix check.
  if (segment_end != std::string_view::npos && (segment_end == 2 || segment_end == 3) && rest[0] == 'v') {
    bool version = true;
    for (std::size_t i = 1; i < segment_end; ++i) version = version && is_digit(rest[i]);
    if (version) rest.remove_prefix(segment_end + 1);
  }
  if (!take_prefix(rest, "webhooks/")) return std::nullopt;
  const auto id_end = rest.find('/');
  if (id_end == std::string_view::npos || id_end == 0 || id_end > kMaxIdDigits) return std::nullopt;
  for (std::size_t i = 0; i < id_end; ++i) {
    if (!is_digit(rest[i])) return std::nullopt;
  }
  // The token runs to the end of the text, so a trailing slash or a query fails the character
  // check below.
  const std::string_view token = rest.substr(id_end + 1);
  if (token.empty() || token.size() > kMaxTokenLength) return std::nullopt;
  for (const char c : token) {
    if (!is_token_char(c)) return std::nullopt;
  }
  return std::string(text);
}

}  // namespace dicewick::share
