/*
 * Walks byte strings one code point at a time. decode_next does the decoding, and validation,
 * repair, counting and trimming are loops around it that differ in what they do with a nullopt.
 * Those loops end because decode_next moves the position forward on success and failure alike.
 * append_utf8 goes the other way, and repair uses it to write the replacement character.
 */
#include "base/text/utf8.hpp"

namespace dicewick::text {

namespace {
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

// The caller must keep pos below bytes.size(), because the lead byte is read without a bounds
// check.
std::optional<char32_t> decode_next(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t scalar = 0;
  // Range of the second byte, so that overlongs, surrogates and values above
  // U+10FFFF are refused at the earliest byte (maximal subpart rule).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    scalar = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    scalar = lead & 0x0F;
    // After E0, a second byte below A0 would spell a value under U+0800, which has a shorter form;
    // after ED, one above 9F would spell a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    scalar = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return std::nullopt;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 1; k < length; ++k, ++i) {
    if (i >= bytes.size()) {
      pos = i;
      return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool in_range = k == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
    if (!in_range) {
      // The byte that did not fit is not consumed, so it is read again as a lead: E2 82 41 gives
      // one nullopt, then "A".
      pos = i;
      return std::nullopt;
    }
    scalar = (scalar << 6) | (byte & 0x3F);
  }
  pos = i;
  return scalar;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!decode_next(bytes, pos)) return false;
  }
  return true;
}

void append_utf8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    // U+20AC, for example, splits into 2, 02 and 2C and is written E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

std::string repair_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (decode_next(bytes, pos)) {
      out.append(bytes.substr(start, pos - start));
    } else {
      append_utf8(out, 0xFFFD);
    }
  }
  return out;
}

std::size_t count_code_points(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    decode_next(text, pos);
    ++count;
  }
  return count;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    auto scalar = decode_next(text, next);
    if (!scalar || !is_unicode_white_space(*scalar)) break;
    begin = next;
  }
  // One forward pass finds the end: it moves past each piece that is not white space, so "a b "
  // ends at 3. Ill-formed bytes count as text and are kept. Text of white space alone gives an
  // empty view.
  std::size_t end = begin;
  std::size_t pos = begin;
  while (pos < text.size()) {
    auto scalar = decode_next(text, pos);
    if (!scalar || !is_unicode_white_space(*scalar)) end = pos;
  }
  return text.substr(begin, end - begin);
}

}  // namespace dicewick::text
