/*
 * Each accepted connection runs serve on one of the acceptor's threads: it collects a request
 * head, records it, sends the configured reply and, for a tunnel, passes both sockets to relay.
 * One mutex guards the reply and the recorded heads and bytes, because tests read and change them
 * while those threads run. The stop flag ends the waits for input, so the destructor sets it
 * before it has the acceptor join the threads.
 */
#include "support/local_connect_proxy.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

namespace dicewick::testing {

namespace {

// Checked before each read, so a head can end up somewhat longer: at 65535 bytes one more read of
// up to 4096 is still made.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

bool write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has gone
    // into an error return; otherwise SIGPIPE could end the whole test process.
    const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

int connect_to_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ProxyEnvironment::ProxyEnvironment(const char* name, const std::string& proxy, std::optional<std::string> no_proxy) {
  // The variables to be unset get an EnvVar too, so a proxy set on the developer's machine cannot
  // leak into the test and is put back afterwards.
  for (const char* each : kHttpsProxyVariables) {
    set_.push_back(
        std::make_unique<EnvVar>(each, std::string_view(each) == name ? std::optional(proxy) : std::nullopt));
  }
  set_.push_back(std::make_unique<EnvVar>("no_proxy", std::move(no_proxy)));
  set_.push_back(std::make_unique<EnvVar>("NO_PROXY", std::nullopt));
}

LocalConnectProxy::LocalConnectProxy(int target_port)
    : target_port_(target_port), acceptor_(std::make_unique<LoopbackAcceptor>([this](int client) { serve(client); })) {}

LocalConnectProxy::~LocalConnectProxy() {
  stopping_ = true;
  acceptor_->stop();
}

void LocalConnectProxy::set_reply(ProxyReply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

std::vector<std::string> LocalConnectProxy::heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::string LocalConnectProxy::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// Polls in short slices so that stopping is never held up by a quiet peer.
bool LocalConnectProxy::wait_readable(int fd) const {
  while (!stopping_) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 50) > 0) return true;
  }
  return false;
}

void LocalConnectProxy::serve(int client) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHeadBytes && wait_readable(client)) {
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  const auto end = head.find("\r\n\r\n");
  if (end == std::string::npos) {
    close(client);
    return;
  }
  ProxyReply reply;
  {
    std::lock_guard lock(mutex_);
    heads_.push_back(head.substr(0, end + 4));
    received_ += head;
    // Copied under the lock, so a later set_reply does not affect this connection.
    reply = reply_;
  }
  const int target = reply.tunnel ? connect_to_loopback(target_port_) : -1;
  if (write_all(client, reply.bytes.data(), reply.bytes.size()) && target >= 0) {
    // Bytes a client sent after its head already belong to the tunnel.
    if (head.size() > end + 4) write_all(target, head.data() + end + 4, head.size() - end - 4);
    relay(client, target);
  }
  if (target >= 0) close(target);
  shutdown(client, SHUT_WR);
  close(client);
}

void LocalConnectProxy::relay(int client, int target) {
  char buffer[16 * 1024];
  while (!stopping_) {
    pollfd both[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
    if (poll(both, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up or socket error also sets revents; recv then returns 0 or less and the relay
      // ends.
      if (both[i].revents == 0) continue;
      const ssize_t got = recv(both[i].fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      if (i == 0) {
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(got));
      }
      if (!write_all(both[1 - i].fd, buffer, static_cast<std::size_t>(got))) return;
    }
  }
}

}  // namespace dicewick::testing
