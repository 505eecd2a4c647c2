/*
 * Answers one request per TLS connection. The acceptor starts only once the certificate and key
 * are loaded, so a failed setup shows as port 0. Each connection's thread reads until the request
 * is complete, records it, takes its answer from the script or the fallback and writes it. One
 * mutex guards these shared parts, and silent or stalled replies sleep on the condition variable
 * until the destructor sets the stop flag.
 */
#include "support/local_https_server.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "support/loopback_listener.hpp"

namespace dicewick::testing {

namespace {

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

const char* reason_of(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

LocalHttpsServer::LocalHttpsServer(std::shared_ptr<TestCertificates> certificates)
    : certificates_(std::move(certificates)), answer_([](const ParsedRequest&) { return ScriptedReply{}; }) {
  if (certificates_->cert_file.empty()) return;
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context) return;
  // Stored before the files are loaded, so that the destructor frees it after an early return as
  // well.
  context_ = context;
  if (SSL_CTX_use_certificate_file(context, certificates_->cert_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, certificates_->key_file.c_str(), SSL_FILETYPE_PEM) != 1)
    return;
  acceptor_ = std::make_unique<LoopbackAcceptor>([this](int client) { serve(client); });
}

LocalHttpsServer::~LocalHttpsServer() {
  {
    // Under the lock, so that a connection about to wait cannot miss it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  // Joins the connection threads, which still use the context; freeing it has to come after.
  if (acceptor_) acceptor_->stop();
  if (context_) SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

int LocalHttpsServer::port() const { return acceptor_ ? acceptor_->port() : 0; }

std::size_t LocalHttpsServer::connections() const { return acceptor_ ? acceptor_->connections() : 0; }

void LocalHttpsServer::script(std::vector<ScriptedReply> replies) {
  std::lock_guard lock(mutex_);
  script_.assign(replies.begin(), replies.end());
}

void LocalHttpsServer::set_fallback(ScriptedReply reply) {
  answer_with([reply = std::move(reply)](const ParsedRequest&) { return reply; });
}

void LocalHttpsServer::answer_with(std::function<ScriptedReply(const ParsedRequest&)> answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<std::string> LocalHttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

ScriptedReply LocalHttpsServer::next_reply(const std::string& request) {
  std::function<ScriptedReply(const ParsedRequest&)> answer;
  {
    std::lock_guard lock(mutex_);
    if (!script_.empty()) {
      // Taken and removed under one lock, so two connections at the same moment never get the same
      // scripted entry.
      ScriptedReply reply = script_.front();
      script_.pop_front();
      return reply;
    }
    answer = answer_;
  }
  // Outside the lock: the answer may take locks of the test's own.
  return answer(parse_request(request));
}

void LocalHttpsServer::wait_for_stop() {
  std::unique_lock lock(mutex_);
  stop_cv_.wait(lock, [&] { return stopping_.load(); });
}

void LocalHttpsServer::serve(int client) {
  // A client that goes quiet makes a read fail after 10 seconds, so its thread does not hold up
  // the destructor's join for good.
  timeval limit{10, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
  SSL_set_fd(ssl, client);
  std::string raw;
  bool complete = false;
  if (SSL_accept(ssl) == 1) {
    char buffer[4096];
    // npos means that the end of the head has not been seen yet; the length is worked out once,
    // when it has.
    std::size_t wanted = std::string::npos;
    while (!complete) {
      const int got = SSL_read(ssl, buffer, sizeof buffer);
      if (got <= 0) break;
      raw.append(buffer, static_cast<std::size_t>(got));
      const auto head_end = raw.find("\r\n\r\n");
      if (head_end == std::string::npos) continue;
      if (wanted == std::string::npos) {
        const auto parsed = parse_request(raw.substr(0, head_end + 4));
        const std::string* length = parsed.header("content-length");
        // A head of 100 bytes, blank line included, with Content-Length 20 gives 120; without that
        // header the request ends with its head.
        wanted = head_end + 4 + (length ? std::stoul(*length) : 0);
      }
      complete = raw.size() >= wanted;
    }
  }
  if (complete) {
    {
      // Recorded before the answer goes out, so a client that has its reply can already find its
      // request in requests(), and a silent reply leaves a record too.
      std::lock_guard lock(mutex_);
      requests_.push_back(raw);
    }
    const ScriptedReply reply = next_reply(raw);
    if (reply.silent) {
      wait_for_stop();
    } else {
      std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_of(reply.status) + "\r\n";
      for (const auto& [name, value] : reply.headers) answer += name + ": " + value + "\r\n";
      // The full body size is announced even when the body is cut: 10 bytes with stall_at 4
      // announce 10 and send 4, which leaves the client waiting for 6 more.
      answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                reply.body.substr(0, reply.stall_at);
      SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
      if (reply.stall_at < reply.body.size()) {
        wait_for_stop();
      } else {
        SSL_shutdown(ssl);
      }
    }
  }
  SSL_free(ssl);
  close(client);
}

// The pointer leads into headers, so it holds only while this object lives and its headers stay
// unchanged.
const std::string* ParsedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return &value;
  }
  return nullptr;
}

// Without a blank line the whole text counts as head and the body stays empty. For "GET /
// HTTP/1.1", then "Host: x" and a blank line, the head is 23 bytes: the first line ends at 14, the
// second starts at 16 and ends at 23, and start becomes 25, which ends the loop. Later lines
// without a colon are dropped.
ParsedRequest parse_request(const std::string& raw) {
  ParsedRequest parsed;
  const auto head_end = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, head_end);
  parsed.body = head_end == std::string::npos ? "" : raw.substr(head_end + 4);
  std::size_t start = 0;
  bool first = true;
  while (start <= head.size()) {
    auto end = head.find("\r\n", start);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    if (first) {
      parsed.request_line = line;
      first = false;
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      parsed.headers.emplace_back(line.substr(0, colon), value);
    }
    start = end + 2;
  }
  return parsed;
}

}  // namespace dicewick::testing
