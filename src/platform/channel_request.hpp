#pragma once
// Turns one request of the page's command channel into a platform::Call:
// the command name from the address's path, the arguments from the body.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/call.hpp"

namespace dicewick::platform {

// The largest body the channel reads; above every upload limit of the
// commands, so that they answer with their own texts.
inline constexpr std::size_t kMaxChannelBody = 16 * 1024 * 1024;
inline constexpr const char* kBodyTooLarge = "The file is too large.";

// %XX escapes decoded; none when an escape is malformed, decodes to NUL or
// the result is not UTF-8.
std::optional<std::string> percent_decode(std::string_view text);

// How deeply the arrays and objects of an argument body may nest: far more
// than any argument of the page's needs, and few enough that every later
// copy or walk of the arguments is safe.
inline constexpr std::size_t kMaxArgumentDepth = 256;

// "invalid args: the argument body is not a JSON object"
inline constexpr const char* kBodyNotAnObject = "invalid args: the argument body is not a JSON object";

// `headers` with lower-case names. A JSON body (Content-Type
// application/json) must be one object in strict JSON text, nesting at most
// kMaxArgumentDepth levels, empty meaning {}; a NUL byte or anything after
// the object refuses it. Any other body is the raw bytes of an upload.
Result<platform::Call> read_call(std::string_view path, std::map<std::string, std::string> headers, std::string body);

}  // namespace dicewick::platform
