#pragma once
// Test builds only: the HTTPS client with Discord's webhook hosts sent to a
// local server on 127.0.0.1 and a test certificate authority trusted in
// place of the system's. Never part of a release program (the build leaves
// this file out); the program's own client has no such setting.
#include <optional>
#include <string>

#include "platform/posix/curl_https_client.hpp"

namespace dicewick::platform::posix {

struct LocalRoute {
  int port = 0;
  std::string ca_file;
};

// Every name resolves to the loopback address.
std::vector<std::string> loopback_resolver(const std::string& host);

class RoutedHttpsClient final : public CurlHttpsClient {
 public:
  explicit RoutedHttpsClient(LocalRoute route, HttpsLimits limits = {}, Resolver resolver = loopback_resolver);
  ~RoutedHttpsClient() override;

 protected:
  void prepare_handle(CURL* handle) const override;
  bool takes_environment_proxy() const override { return false; }

 private:
  LocalRoute route_;
  curl_slist* connect_to_ = nullptr;
};

// The route an end-to-end test gives the program: DICEWICK_TEST_DISCORD_PORT
// and DICEWICK_TEST_DISCORD_CA. Nothing when either is missing.
std::optional<LocalRoute> local_route_from_environment();

}  // namespace dicewick::platform::posix
