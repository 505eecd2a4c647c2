// libFuzzer target: NUL-separated arguments into the link grammar. Besides
// crashes it traps on any request that breaks the grammar's promises.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text/utf8.hpp"
#include "links/expression.hpp"
#include "links/link_request.hpp"
#include "require.hpp"

using namespace dicewick;

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no first byte to choose the mode with.
  if (size == 0) return 0;
  // The first byte picks raw bytes or text as the program converts it.
  const bool as_text = data[0] & 1;
  std::vector<std::string> args;
  std::string current;
  // Starts past the mode byte: 01 'a' 00 'b' gives the arguments "a" and "b", read as text.
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      // A moved-from string has no promised value, so the clear below must come before the next
      // argument is gathered.
      args.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  // The last argument has no NUL after it, so it is added here. The list is therefore never empty:
  // a one-byte input gives one empty argument.
  args.push_back(std::move(current));
  if (as_text) args = links::request::arguments_as_text(args);

  const auto request = links::request::parse_link_request(args);
  if (!request) return 0;
  switch (request->kind) {
    case links::LinkRequest::Kind::Roll:
      require(!request->text.empty());
      require(links::expression::parse_dice_expression(request->text).ok());
      require(!links::request::reject_control_chars(request->text));
      break;
    case links::LinkRequest::Kind::Favorite:
      require(!request->text.empty());
      // Trimming only takes characters away, so an equal size means there was no white space at
      // either end.
      require(text::trim_unicode_white_space(request->text).size() == request->text.size());
      require(text::count_code_points(request->text) <= links::request::kMaxFavoriteChars);
      require(!links::request::reject_control_chars(request->text));
      // Raw arguments may hold any bytes, so valid UTF-8 is required only after the conversion.
      if (as_text) require(text::is_valid_utf8(request->text));
      break;
    case links::LinkRequest::Kind::Invalid: require(request->error != links::LinkError::UnknownFavorite); break;
    case links::LinkRequest::Kind::Open: break;
  }
  return 0;
}
