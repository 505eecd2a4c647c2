/*
 * Turns away addresses that are not https before a backend's transfer runs, and words the error
 * for a status outside 200 to 299.
 */
#include "updates/install/update_transport.hpp"

#include "updates/check/https_url.hpp"

namespace dicewick::updates {

Status UpdateTransport::get(const std::string& url, const TransferLimits& limits, const BodySink& sink) {
  if (!is_https_url(url)) return make_error(kNotHttps);
  return transfer(url, limits, sink);
}

std::string status_failure_text(long status) {
  return "Download request failed with status: " + std::to_string(status);
}

}  // namespace dicewick::updates
