/*
 * Formats a double as JSON number text, using std::to_chars for the shortest digits that read back
 * to the same value.
 */
#include "base/text/number_format.hpp"

#include <charconv>
#include <cmath>

namespace dicewick::text {

std::string write_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string out(buffer, end);
  const auto exponent = out.find('e');
  if (exponent != std::string::npos) {
    // "1e+21" -> "1e21", as JSON writers commonly spell it.
    if (exponent + 1 < out.size() && out[exponent + 1] == '+') out.erase(exponent + 1, 1);
    return out;
  }
  // Exponent forms have already returned, so only plain whole numbers get the suffix: 414 becomes
  // 414.0.
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace dicewick::text
