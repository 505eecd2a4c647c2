/*
 * Builds a call from a request's path, headers and body. The path is decoded into the command name
 * and the size limit is checked before any parsing. The content type then decides whether the body
 * is parsed into arguments or kept as raw bytes.
 */
#include "platform/channel_request.hpp"

#include "base/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace dicewick::platform {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parameters after the semicolon are ignored, so "application/json; charset=utf-8" counts as JSON.
bool is_json_type(std::string_view type) {
  std::string bare;
  for (char c : type.substr(0, type.find(';'))) {
    if (c != ' ' && c != '\t') bare.push_back(c);
  }
  return text::equals_ignoring_ascii_case(bare, "application/json");
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both hex digits must exist: in "a%4" the percent sign is at 1 and 1 + 2 reaches the size
      // 3, so it is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  // Checked on the whole result, since one character may span several escapes, as in "%C3%A9".
  if (!text::is_valid_utf8(out)) return std::nullopt;
  return out;
}

Result<platform::Call> read_call(std::string_view path, std::map<std::string, std::string> headers, std::string body) {
  auto name = percent_decode(path.starts_with('/') ? path.substr(1) : path);
  if (!name) return make_error("the command name is not readable");
  if (body.size() > kMaxChannelBody) return make_error(kBodyTooLarge);
  platform::Call call;
  call.name = std::move(*name);
  auto type = headers.find("content-type");
  if (type != headers.end() && is_json_type(type->second)) {
    if (!body.empty()) {
      // The one way from body bytes to arguments: read with the depth bound,
      // so that nothing deeper is ever built, copied or walked.
      auto args = parse_json_strict(body, RepeatedKeys::KeepLast, kMaxArgumentDepth);
      if (!args) {
        // Excessive depth is recognised by its exact message, so both sides must take it from
        // too_deep_text with the same limit.
        if (args.error().message == too_deep_text(kMaxArgumentDepth)) {
          return make_error("invalid args: the argument body is " + args.error().message);
        }
        return make_error(kBodyNotAnObject);
      }
      if (!args.value().is_object()) return make_error(kBodyNotAnObject);
      call.args = std::move(args).value();
    }
    // Moved only after parsing has read it; an empty body leaves an empty text here.
    call.args_text = std::move(body);
  } else {
    call.raw_body = std::move(body);
  }
  call.headers = std::move(headers);
  return call;
}

}  // namespace dicewick::platform
