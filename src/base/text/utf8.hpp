#pragma once
// The program's one set of UTF-8 helpers: validation, code-point counting,
// repair of ill-formed bytes and the Unicode White_Space trim.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dicewick::text {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Decodes the code point at `pos` of well-formed or ill-formed input. Returns
// the scalar and advances `pos`; on an ill-formed sequence returns nullopt and
// advances past its maximal subpart (at least one byte).
std::optional<char32_t> decode_next(std::string_view bytes, std::size_t& pos);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t scalar);

// Converts bytes to UTF-8, replacing each maximal subpart of an ill-formed
// sequence by U+FFFD (the Unicode standard's substitution practice).
std::string repair_utf8(std::string_view bytes);

// Number of code points of well-formed UTF-8 (ill-formed pieces count one
// each, as repair_utf8 would replace them).
std::size_t count_code_points(std::string_view text);

// Unicode White_Space property.
bool is_unicode_white_space(char32_t scalar);

// `text` without Unicode white space at either end.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace dicewick::text
