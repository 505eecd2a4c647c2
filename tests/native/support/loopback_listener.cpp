/*
 * Opens a loopback socket, accepts on one thread and gives each connection a thread of its own.
 * Stopping joins the accepting thread first and then the connection threads.
 */
#include "support/loopback_listener.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dicewick::testing {

LoopbackListener listen_on_loopback(int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, which lets the system choose one; getsockname then writes the chosen
  // port into address.
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return {};
  }
  return {fd, ntohs(address.sin_port)};
}

LoopbackAcceptor::LoopbackAcceptor(Serve serve) : serve_(std::move(serve)), listener_(listen_on_loopback()) {
  if (listener_.fd >= 0) acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackAcceptor::~LoopbackAcceptor() {
  stop();
  if (listener_.fd >= 0) close(listener_.fd);
}

void LoopbackAcceptor::stop() {
  stopping_ = true;
  // Once this thread has ended no worker can be added, so the list swapped out below is complete.
  // A second call, as from the destructor, finds nothing left to join.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
}

void LoopbackAcceptor::accept_loop() {
  while (!stopping_) {
    pollfd waiting{listener_.fd, POLLIN, 0};
    // The 50 ms limit lets the loop notice the stop flag when nobody connects.
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int client = accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, client] { serve_(client); });
  }
}

}  // namespace dicewick::testing
