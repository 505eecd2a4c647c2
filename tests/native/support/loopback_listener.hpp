#pragma once
// A TCP listener on 127.0.0.1 at a port the system picks, for the local
// servers of tests and benchmarks.
namespace dicewick::testing {

struct LoopbackListener {
  int fd = -1;  // -1 when no listener could be made
  int port = 0;
};

// The caller closes `fd`.
LoopbackListener listen_on_loopback(int backlog = 64);

}  // namespace dicewick::testing
