#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding), decoded strictly.
#include <optional>
#include <string>
#include <string_view>

namespace dicewick::updates {

// Nothing for a text that is not exact base64: wrong length, a character
// outside the alphabet, padding in the middle or non-zero trailing bits.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace dicewick::updates
