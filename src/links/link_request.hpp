#pragma once
// Command-line words and dicewick:// roll links, read into one request. Pure
// grammar: no state, no window, never fails (faults are Invalid requests).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dicewick::links {

// The link error codes, in their declared order.
enum class LinkError {
  TooLong,
  NotDicewick,
  UnknownAction,
  BadCharacter,
  ForbiddenPart,
  ExtraSegments,
  Missing,
  BadEncoding,
  ControlCharacter,
  NotAnExpression,
  UnknownFavorite,
  UnknownArguments,
};

struct LinkRequest {
  enum class Kind { Open, Roll, Favorite, Invalid };
  Kind kind = Kind::Open;
  std::string text;                      // the expression (Roll) or the name (Favorite)
  LinkError error = LinkError::TooLong;  // Invalid only

  bool operator==(const LinkRequest&) const = default;
};

// The code's name as the diagnostics report it ("bad_encoding").
const char* link_error_name(LinkError error);

}  // namespace dicewick::links

namespace dicewick::links::request {

inline constexpr std::size_t kMaxArguments = 32;
inline constexpr std::size_t kMaxArgumentBytes = 1024;
inline constexpr std::size_t kMaxRollUnits = 120;      // UTF-16 code units
inline constexpr std::size_t kMaxFavoriteChars = 120;  // scalar values

// The arguments (program path left out) as one request; none when the list
// is empty or holds only skipped arguments.
std::optional<LinkRequest> parse_link_request(const std::vector<std::string>& args);

// The request's length: the byte lengths of all arguments added up.
std::size_t request_length(const std::vector<std::string>& args);

// Process arguments arrive as bytes: each becomes UTF-8 text with every
// ill-formed piece replaced by U+FFFD.
std::vector<std::string> arguments_as_text(const std::vector<std::string>& raw);

// The arguments after the first, joined with single spaces.
std::string join_rest_args(const std::vector<std::string>& args);

// True for U+0000..U+001F and U+007F..U+009F.
bool is_control_character(char32_t scalar);
std::optional<LinkError> reject_control_chars(std::string_view text);

struct Decoded {
  std::string text;
  std::optional<LinkError> error;  // BadEncoding or ControlCharacter
};
// Strict percent-decoding of one link segment: "%" needs two hex digits, "+"
// stays "+", and the bytes must be well-formed UTF-8 without controls.
Decoded percent_decode_segment(std::string_view segment);

LinkRequest parse_roll_payload(std::string_view text);
LinkRequest parse_favorite_payload(std::string_view text);

}  // namespace dicewick::links::request
