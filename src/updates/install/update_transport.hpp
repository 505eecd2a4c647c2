#pragma once
// The network under the updater: one GET over https, its body handed out in
// pieces. Only https is spoken, for the request and for every redirect, with
// the server's certificate checked. The real backend is libcurl
// (curl_update_transport); tests use updates/fake/fake_update_transport.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dicewick::updates {

struct TransferLimits {
  std::chrono::milliseconds time{30000};  // the whole transfer, redirects included
  std::uint64_t max_bytes = 0;            // the body may not be larger
};

// Takes one piece of the body; an error ends the transfer with that error.
using BodySink = std::function<Status(std::string_view piece)>;

class UpdateTransport {
 public:
  virtual ~UpdateTransport() = default;
  // An address that is not https is refused here, before any transport
  // sees it: every download of the updater, manifest or package, over
  // libcurl or the fake, passes this one check. A status outside 200 to 299
  // is the error "Download request failed with status: <status>".
  Status get(const std::string& url, const TransferLimits& limits, const BodySink& sink);
  // For the end of the program: the transfer under way ends at once with
  // kTransferStopped, and so does every later one. From any thread.
  virtual void shut_down() = 0;

 private:
  // One transfer of an https address.
  virtual Status transfer(const std::string& url, const TransferLimits& limits, const BodySink& sink) = 0;
};

inline constexpr const char* kTransferStopped = "the transfer was stopped: the program is ending";
inline constexpr const char* kNotHttps = "refusing an address that is not https";

std::string status_failure_text(long status);

}  // namespace dicewick::updates
