#pragma once
// A small HTTPS server on 127.0.0.1 for tests and benchmarks, standing in for
// Discord or the update server: a certificate made at test time, the raw bytes
// of every request, and scripted answers (or none at all, or half a body).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/test_certificates.hpp"

namespace dicewick::testing {

class LoopbackAcceptor;

struct ScriptedReply {
  ScriptedReply(int status_code = 204, std::vector<std::pair<std::string, std::string>> reply_headers = {},
                std::string reply_body = {}, bool never_answer = false)
      : status(status_code), headers(std::move(reply_headers)), body(std::move(reply_body)), silent(never_answer) {}
  int status = 204;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool silent = false;  // read the request, then never answer
  // Send no more of the body than this, then nothing until the server stops.
  std::size_t stall_at = std::string::npos;
};

struct ParsedRequest;

class LocalHttpsServer {
 public:
  explicit LocalHttpsServer(std::shared_ptr<TestCertificates> certificates);
  ~LocalHttpsServer();
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  bool running() const { return port() != 0; }
  int port() const;
  const TestCertificates& certificates() const { return *certificates_; }

  // Answers in order; once they are used up, every request gets the fallback
  // reply or what `answer` makes of it, whichever was set last (204 at first).
  void script(std::vector<ScriptedReply> replies);
  void set_fallback(ScriptedReply reply);
  void answer_with(std::function<ScriptedReply(const ParsedRequest&)> answer);
  // The raw bytes of each complete request received, oldest first.
  std::vector<std::string> requests() const;
  std::size_t connections() const;

 private:
  void serve(int socket);
  ScriptedReply next_reply(const std::string& request);
  void wait_for_stop();

  std::shared_ptr<TestCertificates> certificates_;
  void* context_ = nullptr;  // SSL_CTX
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::deque<ScriptedReply> script_;
  std::function<ScriptedReply(const ParsedRequest&)> answer_;
  std::vector<std::string> requests_;
  std::unique_ptr<LoopbackAcceptor> acceptor_;
};

// The parts of a raw HTTP/1.1 request.
struct ParsedRequest {
  std::string request_line;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent
  std::string body;
  // First header of that name (case-insensitive), or nothing.
  const std::string* header(const std::string& name) const;
};
ParsedRequest parse_request(const std::string& raw);

}  // namespace dicewick::testing
