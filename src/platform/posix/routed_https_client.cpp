/*
 * Builds an HTTPS client whose connections for two hosts end at a local port. The route read from
 * the environment goes to the constructor, which prepares the redirect list once; prepare_handle
 * then puts it on every new handle.
 */
#include "platform/posix/routed_https_client.hpp"

#include <cstdlib>

namespace dicewick::platform::posix {

std::vector<std::string> loopback_resolver(const std::string&) { return {"127.0.0.1"}; }

RoutedHttpsClient::RoutedHttpsClient(LocalRoute route, HttpsLimits limits, Resolver resolver)
    : CurlHttpsClient(limits, std::move(resolver)), route_(std::move(route)) {
  for (const char* host : {"discord.com", "discordapp.com"}) {
    const std::string entry = std::string(host) + ":443:127.0.0.1:" + std::to_string(route_.port);
    // A failed append returns null and leaves the old list valid, so connect_to_ keeps it.
    if (curl_slist* grown = curl_slist_append(connect_to_, entry.c_str())) connect_to_ = grown;
  }
}

// libcurl does not copy the list, so it must outlive every handle that uses it.
RoutedHttpsClient::~RoutedHttpsClient() { curl_slist_free_all(connect_to_); }

void RoutedHttpsClient::prepare_handle(CURL* handle) const {
  curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to_);
  curl_easy_setopt(handle, CURLOPT_CAINFO, route_.ca_file.c_str());
  // Drops the default certificate directory, leaving ca_file as the authority.
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  // The local route never goes through a proxy the environment names.
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
}

std::optional<LocalRoute> local_route_from_environment() {
  const char* port = std::getenv("DICEWICK_TEST_DISCORD_PORT");
  const char* ca = std::getenv("DICEWICK_TEST_DISCORD_CA");
  if (!port || !ca || !*ca) return std::nullopt;
  // Text without leading digits gives 0 and is refused below.
  const long number = std::strtol(port, nullptr, 10);
  if (number <= 0 || number > 65535) return std::nullopt;
  return LocalRoute{static_cast<int>(number), ca};
}

}  // namespace dicewick::platform::posix
