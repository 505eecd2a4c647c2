#pragma once
// UpdateTransport on libcurl with OpenSSL: https only (request and
// redirects), peer and host checked, the limits of each transfer enforced,
// no signals, no shell.
#include <optional>
#include <string>

#include "platform/posix/transfer_stop.hpp"
#include "updates/install/update_transport.hpp"

namespace dicewick::updates {

struct CurlTransportOptions {
  std::string user_agent = "Dicewick";
  // Certificates to trust instead of the system's. Only test builds set it.
  std::optional<std::string> ca_file;
};

class CurlUpdateTransport final : public UpdateTransport {
 public:
  explicit CurlUpdateTransport(CurlTransportOptions options);
  void shut_down() override { stop_.stop(); }

 private:
  Status transfer(const std::string& url, const TransferLimits& limits, const BodySink& sink) override;

  CurlTransportOptions options_;
  platform::posix::TransferStop stop_;
};

}  // namespace dicewick::updates
