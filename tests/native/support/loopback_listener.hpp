#pragma once
// TCP listeners on 127.0.0.1 at a port the system picks, for the local
// servers of tests and benchmarks.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dicewick::testing {

struct LoopbackListener {
  int fd = -1;  // -1 when no listener could be made
  int port = 0;
};

// The caller closes `fd`.
LoopbackListener listen_on_loopback(int backlog = 64);

// A listener that serves each connection on a thread of its own.
class LoopbackAcceptor {
 public:
  // Takes the connected socket and closes it.
  using Serve = std::function<void(int client)>;
  explicit LoopbackAcceptor(Serve serve);
  ~LoopbackAcceptor();
  LoopbackAcceptor(const LoopbackAcceptor&) = delete;
  LoopbackAcceptor& operator=(const LoopbackAcceptor&) = delete;

  int port() const { return listener_.port; }  // 0 when not listening
  std::size_t connections() const { return connections_.load(); }
  // Takes no more connections and waits for every connection's thread: the
  // owner first makes its serve calls end, then calls this before its own
  // members go.
  void stop();

 private:
  void accept_loop();

  Serve serve_;
  LoopbackListener listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace dicewick::testing
