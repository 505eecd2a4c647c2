#pragma once
// A blocking HTTPS client: one POST, one answer head. Every HTTP status is an
// answer; no answer at all (name resolution, connecting, TLS, a time limit)
// is a transport failure, given as an empty optional.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dicewick::platform {

using Header = std::pair<std::string, std::string>;

struct HttpsPost {
  std::string url;  // https only
  std::vector<Header> headers;
  std::string body;
};

struct HttpsAnswer {
  std::uint16_t status = 0;
  std::vector<Header> headers;  // names in lower case, values trimmed, in the order received
};

struct HttpsLimits {
  std::chrono::milliseconds resolve{2000};
  std::chrono::milliseconds connect{3000};  // after the name is resolved
  std::chrono::milliseconds total{5000};
};

class HttpsClient {
 public:
  virtual ~HttpsClient() = default;
  // May be called from several threads at once.
  virtual std::optional<HttpsAnswer> post(const HttpsPost& request) = 0;
  // For the end of the program: every post under way ends at once and every
  // later one fails at once, as transport failures. From any thread.
  virtual void shut_down() = 0;
};

}  // namespace dicewick::platform
