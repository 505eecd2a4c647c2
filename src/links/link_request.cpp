/*
 * Turns a list of argument strings into one request, or into none when nothing is left to read.
 * parse_link_request bounds the list, drops the skipped arguments and then chooses between bare
 * words (open, roll, favorite) and a single link. Both routes end in the same two payload parsers,
 * so trimming and length limits are alike for words and links. Faults travel back as Invalid
 * requests, and no state is kept between calls.
 */
#include "links/link_request.hpp"

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "links/expression.hpp"

namespace dicewick::links {

const char* link_error_name(LinkError error) {
  switch (error) {
    case LinkError::TooLong: return "too_long";
    case LinkError::NotDicewick: return "not_dicewick";
    case LinkError::UnknownAction: return "unknown_action";
    case LinkError::BadCharacter: return "bad_character";
    case LinkError::ForbiddenPart: return "forbidden_part";
    case LinkError::ExtraSegments: return "extra_segments";
    case LinkError::Missing: return "missing";
    case LinkError::BadEncoding: return "bad_encoding";
    case LinkError::ControlCharacter: return "control_character";
    case LinkError::NotAnExpression: return "not_an_expression";
    case LinkError::UnknownFavorite: return "unknown_favorite";
    case LinkError::UnknownArguments: return "unknown_arguments";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown_arguments";
}

}  // namespace dicewick::links

namespace dicewick::links::request {

namespace {

constexpr std::string_view kScheme = "dicewick://";
constexpr std::string_view kSkippedPrefix = "-psn_";

LinkRequest invalid(LinkError error) { return LinkRequest{LinkRequest::Kind::Invalid, {}, error}; }

bool has_scheme(std::string_view arg) {
  if (arg.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (text::ascii_lower(arg[i]) != kScheme[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A scalar above U+FFFF needs a surrogate pair and counts 2; anything else, an ill-formed piece
// included, counts 1. "d" followed by U+1F3B2 gives 3.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0, pos = 0;
  while (pos < text.size()) {
    auto scalar = text::decode_next(text, pos);
    units += scalar && *scalar > 0xFFFF ? 2 : 1;
  }
  return units;
}

std::string_view trim(std::string_view text) { return text::trim_unicode_white_space(text); }

LinkRequest parse_link(std::string_view arg) {
  if (!has_scheme(arg)) return invalid(LinkError::NotDicewick);
  const std::string_view rest = arg.substr(kScheme.size());
  // Only visible ASCII passes, so a space or an accented letter has to arrive percent-encoded.
  for (char c : rest) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E) return invalid(LinkError::BadCharacter);
  }
  // This looks at the raw text only: "%23" passes here and later decodes to "#".
  if (rest.find_first_of("#:?@[\\]") != std::string_view::npos) return invalid(LinkError::ForbiddenPart);

  const std::size_t slash = rest.find('/');
  // Without a slash the position is npos, and substr then takes all of the rest as the action.
  const std::string_view action = rest.substr(0, slash);
  std::vector<std::string_view> segments;
  if (slash != std::string_view::npos) {
    std::size_t start = slash + 1;
    while (true) {
      const std::size_t next = rest.find('/', start);
      // Empty segments are kept, so "roll/2d6/" yields "2d6" and "" and is refused for having two
      // segments.
      segments.push_back(rest.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
      if (next == std::string_view::npos) break;
      start = next + 1;
    }
  }
  // "open" and "open/" both count as having no payload; "open//" has two empty segments and does
  // not.
  const bool no_payload = segments.empty() || (segments.size() == 1 && segments[0].empty());

  if (action == "open") return no_payload ? LinkRequest{} : invalid(LinkError::ExtraSegments);
  const bool roll = action == "roll";
  if (!roll && action != "favorite") return invalid(LinkError::UnknownAction);
  if (no_payload) return invalid(LinkError::Missing);
  if (segments.size() > 1) return invalid(LinkError::ExtraSegments);
  // Decoding after the split keeps "%2F" as a slash inside the payload instead of starting another
  // segment.
  Decoded decoded = percent_decode_segment(segments[0]);
  if (decoded.error) return invalid(*decoded.error);
  return roll ? parse_roll_payload(decoded.text) : parse_favorite_payload(decoded.text);
}

}  // namespace

std::size_t request_length(const std::vector<std::string>& args) {
  std::size_t total = 0;
  for (const auto& arg : args) total += arg.size();
  return total;
}

std::vector<std::string> arguments_as_text(const std::vector<std::string>& raw) {
  std::vector<std::string> texts;
  texts.reserve(raw.size());
  for (const auto& arg : raw) texts.push_back(text::repair_utf8(arg));
  return texts;
}

// Index 0 is the action word: "roll", "2d6", "+", "3" become "2d6 + 3". With nothing after the
// action the result is empty, which the payload parsers report as Missing.
std::string join_rest_args(const std::vector<std::string>& args) {
  std::string joined;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) joined.push_back(' ');
    joined += args[i];
  }
  return joined;
}

bool is_control_character(char32_t scalar) { return scalar <= 0x1F || (scalar >= 0x7F && scalar <= 0x9F); }

// Pieces that do not decode are passed over here, so a caller that needs well-formed text must
// check that separately.
std::optional<LinkError> reject_control_chars(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto scalar = text::decode_next(text, pos);
    if (scalar && is_control_character(*scalar)) return LinkError::ControlCharacter;
  }
  return std::nullopt;
}

Decoded percent_decode_segment(std::string_view segment) {
  Decoded out;
  out.text.reserve(segment.size());
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      out.text.push_back(segment[i]);
      continue;
    }
    // The count includes the "%" itself, so "%4" at the end has 2 bytes left and is refused before
    // the reads below could run past the segment.
    if (segment.size() - i < 3) return Decoded{{}, LinkError::BadEncoding};
    const int high = hex_value(segment[i + 1]), low = hex_value(segment[i + 2]);
    if (high < 0 || low < 0) return Decoded{{}, LinkError::BadEncoding};
    // "%2B" gives 2 * 16 + 11 = 43, the code of "+".
    out.text.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Checked over the whole text because one scalar can span several escapes: "%C3%A9" is
  // well-formed only once both bytes are joined.
  if (!text::is_valid_utf8(out.text)) return Decoded{{}, LinkError::BadEncoding};
  if (auto control = reject_control_chars(out.text)) return Decoded{{}, *control};
  return out;
}

// The length test comes before the parse, so the expression parser is given at most kMaxRollUnits
// units. The error of a good request stays at its default because the defaulted comparison of
// LinkRequest covers that field for every kind.
LinkRequest parse_roll_payload(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return invalid(LinkError::Missing);
  if (utf16_units(trimmed) > kMaxRollUnits) return invalid(LinkError::TooLong);
  if (!expression::parse_dice_expression(trimmed).ok()) return invalid(LinkError::NotAnExpression);
  return LinkRequest{LinkRequest::Kind::Roll, std::string(trimmed), LinkError::TooLong};
}

// Measured in scalar values, not UTF-16 units as for rolls. Whether a favourite of this name
// exists is not judged here.
LinkRequest parse_favorite_payload(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return invalid(LinkError::Missing);
  if (text::count_code_points(trimmed) > kMaxFavoriteChars) return invalid(LinkError::TooLong);
  return LinkRequest{LinkRequest::Kind::Favorite, std::string(trimmed), LinkError::TooLong};
}

std::optional<LinkRequest> parse_link_request(const std::vector<std::string>& args) {
  if (args.size() > kMaxArguments) return invalid(LinkError::TooLong);
  // Both limits count the skipped arguments too, since they apply before any are dropped.
  if (request_length(args) > kMaxArgumentBytes) return invalid(LinkError::TooLong);

  std::vector<std::string> kept;
  for (const auto& arg : args) {
    // An argument shorter than the prefix compares unequal and is kept.
    if (arg.compare(0, kSkippedPrefix.size(), kSkippedPrefix) != 0) kept.push_back(arg);
  }
  if (kept.empty()) return std::nullopt;

  const std::string& first = kept.front();
  if (first == "open") return kept.size() == 1 ? LinkRequest{} : invalid(LinkError::UnknownArguments);
  if (first == "roll" || first == "favorite") {
    const std::string joined = join_rest_args(kept);
    // Words skip percent-decoding and its control check, so it is made here. It precedes trimming,
    // so a trailing line break is refused, not trimmed away.
    if (auto control = reject_control_chars(joined)) return invalid(*control);
    return first == "roll" ? parse_roll_payload(joined) : parse_favorite_payload(joined);
  }
  // A link must stand alone. A single unknown word goes on to parse_link and comes back as
  // NotDicewick.
  if (kept.size() > 1) return invalid(LinkError::UnknownArguments);
  return parse_link(first);
}

}  // namespace dicewick::links::request
