/*
 * Builds the text for a failed download status and tests a URL's https prefix.
 */
#include "platform/update_transport.hpp"

#include <cctype>

namespace dicewick::platform {

std::string status_failure_text(long status) {
  return "Download request failed with status: " + std::to_string(status);
}

bool is_https_url(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace dicewick::platform
