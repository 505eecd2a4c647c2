#pragma once
// A small HTTP proxy on 127.0.0.1 for tests, of the kind https_proxy names:
// it reads each CONNECT request's head, then either tunnels the connection
// to one local port (whatever host and port the request names), or writes
// an answer of its own and closes.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/env_var.hpp"
#include "support/loopback_listener.hpp"

namespace dicewick::testing {

struct ProxyReply {
  std::string bytes;    // written first, as they are (a status line, headers, a blank line, perhaps more)
  bool tunnel = false;  // then relay to the target until either side closes; else close
};

// The usual answer that opens a tunnel.
inline const std::string kConnectionEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

class LocalConnectProxy {
 public:
  explicit LocalConnectProxy(int target_port);
  ~LocalConnectProxy();
  LocalConnectProxy(const LocalConnectProxy&) = delete;
  LocalConnectProxy& operator=(const LocalConnectProxy&) = delete;

  bool running() const { return acceptor_->port() != 0; }
  // The proxy's address for https_proxy.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_->port()); }

  // What every following request gets; a tunnel to the target at first.
  void set_reply(ProxyReply reply);
  // The head of each request received (up to its blank line), oldest first.
  std::vector<std::string> heads() const;
  // Every byte that clients sent, heads and tunnelled bytes alike.
  std::string received() const;

 private:
  void serve(int client);
  void relay(int client, int target);
  bool wait_readable(int fd) const;

  int target_port_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  ProxyReply reply_{kConnectionEstablished, true};
  std::vector<std::string> heads_;
  std::string received_;
  std::unique_ptr<LoopbackAcceptor> acceptor_;
};

// The variables libcurl takes an https proxy from, in the order it reads them.
inline constexpr const char* kHttpsProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

// For the scope: `proxy` in the one variable `name` of kHttpsProxyVariables,
// the others unset, and no_proxy as given (NO_PROXY unset).
class ProxyEnvironment {
 public:
  ProxyEnvironment(const char* name, const std::string& proxy, std::optional<std::string> no_proxy = std::nullopt);

 private:
  std::vector<std::unique_ptr<EnvVar>> set_;
};

}  // namespace dicewick::testing
