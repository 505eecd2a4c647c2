#pragma once
// One instance per user: a lock file held with flock and a Unix-domain socket
// beside it, both in the user's private runtime folder. A later start sends
// its arguments and working folder over the socket and ends.
#include <string>
#include <thread>
#include <vector>

#include "base/result.hpp"
#include "platform/event_loop.hpp"
#include "platform/single_instance.hpp"

namespace dicewick::platform::posix {

// The largest request a second start may send.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;

struct InstanceRequest {
  std::vector<std::string> args;
  std::string working_folder;
};

// "DWK1", the argument count, each argument and the folder with its length
// (32-bit little-endian). Fails when the request is larger than the cap.
Result<std::string> encode_request(const InstanceRequest& request);
// The request cut to what a hand-over carries: when its encoding would be
// larger than kMaxRequestBytes, the arguments are kept from the first on
// while they fit and the last kept one is cut short. Such a command line is
// far longer than any request the program reads, so the running instance
// still reads it as too long.
InstanceRequest fit_request(InstanceRequest request);
// Reads an encoded request; every text is repaired to UTF-8.
Result<InstanceRequest> decode_request(std::string_view bytes);

// $XDG_RUNTIME_DIR when it is ours, private and writable, else /tmp/dicewick-<uid>
// (created 0700; refused when it is a symbolic link, someone else's or open
// to others).
Result<std::string> runtime_folder();

class UnixSingleInstance final : public SingleInstance {
 public:
  // `name` names the lock and socket files; `folder` empty = runtime_folder().
  UnixSingleInstance(EventLoop& loop, std::string name, std::string folder = {});
  ~UnixSingleInstance() override;
  UnixSingleInstance(const UnixSingleInstance&) = delete;
  UnixSingleInstance& operator=(const UnixSingleInstance&) = delete;

  Result<InstanceRole> acquire(const std::vector<std::string>& args, const std::string& working_folder,
                               SecondInstanceHandler on_second) override;

  std::string socket_path() const { return folder_ + "/" + name_ + ".sock"; }

 private:
  Status listen_socket();
  bool forward(const std::string& message);
  void serve();
  void serve_one(int connection);

  EventLoop& loop_;
  std::string name_;
  std::string folder_;
  SecondInstanceHandler on_second_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace dicewick::platform::posix
