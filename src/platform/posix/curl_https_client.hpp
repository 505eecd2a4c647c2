#pragma once
// The HTTPS client on libcurl with OpenSSL. Every post uses a fresh handle and
// a fresh connection; redirects are returned, not followed; the answer's body
// is never read. libcurl's error texts and verbose output are never turned
// on: they name the address, which may hold a secret.
//
// libcurl has no limit of its own for name resolution, so the client resolves
// the host itself (on a helper thread it stops waiting for after the limit)
// and hands the addresses to libcurl, which then connects to them only.
//
// A proxy that the environment names (libcurl's own reading of https_proxy,
// all_proxy and no_proxy) is used: the post then goes inside a CONNECT
// tunnel, so the proxy learns the host and port only, and the proxy resolves
// the host, which may resolve nowhere else. Only the answer from inside the
// tunnel counts; a proxy that refuses the tunnel is a transport failure.
#include <curl/curl.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/https_client.hpp"
#include "platform/posix/transfer_stop.hpp"

namespace dicewick::platform::posix {

// Blocking look-up of a host name; the addresses as numeric text, none when
// the name does not resolve.
using Resolver = std::function<std::vector<std::string>(const std::string& host)>;

// getaddrinfo for TCP, IPv4 and IPv6.
std::vector<std::string> system_resolver(const std::string& host);

class CurlHttpsClient : public HttpsClient {
 public:
  explicit CurlHttpsClient(HttpsLimits limits = {}, Resolver resolver = system_resolver);
  std::optional<HttpsAnswer> post(const HttpsPost& request) override;
  void shut_down() override { stop_.stop(); }

 protected:
  // Called on each new handle after the client's own settings. The program's
  // client adds nothing; a test's client points it at a local server.
  virtual void prepare_handle(CURL* handle) const;
  // Whether the handle may take a proxy from the environment. A client that
  // turns proxies off in prepare_handle says no, so that it resolves the
  // host itself.
  virtual bool takes_environment_proxy() const { return true; }

 private:
  HttpsLimits limits_;
  Resolver resolver_;
  TransferStop stop_;
};

}  // namespace dicewick::platform::posix
