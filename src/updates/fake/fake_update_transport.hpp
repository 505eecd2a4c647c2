#pragma once
// An update server in memory: each address answers a status and a body, or
// fails as the network would. Records every request.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "updates/install/update_transport.hpp"

namespace dicewick::updates::fake {

class FakeUpdateTransport final : public UpdateTransport {
 public:
  struct Response {
    long status = 200;
    std::string body;
    std::optional<std::string> network_error;  // set: the transfer fails with it
  };

  void serve(const std::string& url, Response response);
  void serve_body(const std::string& url, std::string body) { serve(url, Response{200, std::move(body), {}}); }
  std::vector<std::string> requests() const;

  // Later transfers fail with kTransferStopped.
  void shut_down() override;

 private:
  // Records every request that reaches it: an address that is not https never does.
  Status transfer(const std::string& url, const TransferLimits& limits, const BodySink& sink) override;

  mutable std::mutex mutex_;
  std::map<std::string, Response> responses_;
  std::vector<std::string> requests_;
  bool shut_down_ = false;
};

}  // namespace dicewick::updates::fake
