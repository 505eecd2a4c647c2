/*
 * Keeps one running instance per folder and name, and hands a later start's arguments and working
 * folder to it. acquire tries a file lock: the holder listens on a Unix socket beside the lock
 * file, while a process that finds it taken sends one encoded request and waits for a one-byte
 * acknowledgement. The holder's thread serves connections one at a time and posts each decoded
 * request to the event loop. The lock alone decides who is first, and the socket file is replaced
 * or removed only by its holder.
 */
#include "platform/posix/unix_single_instance.hpp"

#include "base/posix_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/text/utf8.hpp"

namespace dicewick::platform::posix {

namespace {

constexpr std::string_view kMagic = "DWK1";
// Covers reading one whole request, not each read.
constexpr int kPeerTimeoutMs = 2000;
// Covers a whole hand-over, sending included. It is longer than kPeerTimeoutMs, so one stalled
// peer ahead in the queue can be cut off before the sender gives up.
constexpr int kAckTimeoutMs = 5000;
constexpr char kAck = 'K';

// Reads errno, so it belongs directly after the call that failed.
std::string os_error(const std::string& what) { return what + ": " + system_error_text(errno); }

// Least significant byte first, whatever the machine's own order: 300 becomes 2c 01 00 00.
void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Needs pos to be at most bytes.size(), or the subtraction wraps. On failure pos and value stay as
// they were.
bool get_u32(std::string_view bytes, std::size_t& pos, std::uint32_t& value) {
  if (bytes.size() - pos < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
  pos += 4;
  return true;
}

// Compares the length with what remains instead of adding it to pos, so a huge length cannot
// overflow. The text is repaired because an argument need not be valid UTF-8, and fit_request may
// cut one inside a character.
bool get_text(std::string_view bytes, std::size_t& pos, std::string& text) {
  std::uint32_t length = 0;
  if (!get_u32(bytes, pos, length) || bytes.size() - pos < length) return false;
  text = text::repair_utf8(bytes.substr(pos, length));
  pos += length;
  return true;
}

// lstat does not follow a symbolic link, so a link to a folder fails. Any group or other
// permission fails too: 0700 passes, 0750 does not.
bool private_folder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// The lock and socket files must be creatable there. access() also answers
// for a read-only mount, which stops even root.
bool writable_folder(const std::string& path) { return access(path.c_str(), W_OK | X_OK) == 0; }

sockaddr_un address_of(const std::string& path, bool& fits) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the terminating zero that is copied with the path.
  fits = path.size() < sizeof address.sun_path;
  if (fits) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The kernel supplies these credentials, so the peer cannot state a user of its own choice.
bool peer_is_us(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// Waits for `events` on `fd` until `deadline`; false on timeout or error.
bool wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    // Worked out anew each round, so an interrupted poll does not extend the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    int ready = poll(&entry, 1, static_cast<int>(left.count()));
    // Also true for a hang-up or an error on the descriptor; the read or send that follows reports
    // it.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

// Magic, argument count, each argument after its length, then the folder after its length. One
// argument "-x" with folder "/a" takes 4 + 4 + (4 + 2) + (4 + 2) = 20 bytes.
Result<std::string> encode_request(const InstanceRequest& request) {
  std::string out(kMagic);
  put_u32(out, static_cast<std::uint32_t>(request.args.size()));
  for (const auto& arg : request.args) {
    if (arg.size() > kMaxRequestBytes) return make_error("the arguments are too long to hand over");
    put_u32(out, static_cast<std::uint32_t>(arg.size()));
    out += arg;
    if (out.size() > kMaxRequestBytes) return make_error("the arguments are too long to hand over");
  }
  put_u32(out, static_cast<std::uint32_t>(request.working_folder.size()));
  out += request.working_folder;
  if (out.size() > kMaxRequestBytes) return make_error("the arguments are too long to hand over");
  return out;
}

// Shortens the arguments from the end and leaves the folder whole, so a folder too long by itself
// still fails in encode_request.
InstanceRequest fit_request(InstanceRequest request) {
  if (encode_request(request)) return request;
  // Magic, count, and the folder with its length.
  const std::size_t fixed = kMagic.size() + 4 + 4 + request.working_folder.size();
  std::size_t room = kMaxRequestBytes > fixed ? kMaxRequestBytes - fixed : 0;
  std::vector<std::string> kept;
  for (auto& arg : request.args) {
    // Each argument costs 4 bytes for its length. With room for 12, arguments of 3 and 8 bytes
    // leave 5 after the first, and the second is cut to 1 byte.
    if (room <= 4) break;
    room -= 4;
    if (arg.size() > room) arg.resize(room);
    room -= arg.size();
    kept.push_back(std::move(arg));
  }
  request.args = std::move(kept);
  return request;
}

Result<InstanceRequest> decode_request(std::string_view bytes) {
  if (bytes.size() > kMaxRequestBytes || !bytes.starts_with(kMagic)) return make_error("not a start request");
  std::size_t pos = kMagic.size();
  std::uint32_t count = 0;
  // An argument takes at least 4 bytes, so a count above the total size cannot be true.
  if (!get_u32(bytes, pos, count) || count > bytes.size()) return make_error("a damaged start request");
  InstanceRequest request;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string arg;
    if (!get_text(bytes, pos, arg)) return make_error("a damaged start request");
    request.args.push_back(std::move(arg));
  }
  // Bytes left over after the folder make the request invalid as well.
  if (!get_text(bytes, pos, request.working_folder) || pos != bytes.size()) {
    return make_error("a damaged start request");
  }
  return request;
}

Result<std::string> runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && private_folder(runtime) && writable_folder(runtime)) return std::string(runtime);
  std::string folder = "/tmp/dicewick-" + std::to_string(getuid());
  // An existing folder is accepted here, since an earlier start may have made it; the check below
  // then decides whether it is ours.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return make_error(os_error("cannot create " + folder));
  if (!private_folder(folder)) return make_error("the folder " + folder + " is not private to this user");
  return folder;
}

UnixSingleInstance::UnixSingleInstance(EventLoop& loop, std::string name, std::string folder)
    : loop_(loop), name_(std::move(name)), folder_(std::move(folder)) {}

// The thread is stopped first because it uses the descriptors closed afterwards. The lock goes
// last: released earlier, a new instance could bind its socket and the unlink here would remove
// it.
UnixSingleInstance::~UnixSingleInstance() {
  if (thread_.joinable()) {
    char wake = 1;
    (void)!write(wake_[1], &wake, 1);
    thread_.join();
  }
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(socket_path().c_str());
  }
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

Result<InstanceRole> UnixSingleInstance::acquire(const std::vector<std::string>& args,
                                                 const std::string& working_folder, SecondInstanceHandler on_second) {
  if (folder_.empty()) {
    auto folder = runtime_folder();
    if (!folder) return folder.error();
    folder_ = folder.value();
  }
  // A command line longer than a hand-over carries does not stop this start:
  // as the first instance it reads its own arguments itself, and as a later
  // one it hands over what fits.
  auto message = encode_request(fit_request({args, working_folder}));
  if (!message) return message.error();
  std::string lock_path = folder_ + "/" + name_ + ".lock";
  lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return make_error(os_error("cannot open " + lock_path));

  // The running instance may still be setting up its socket: try a while.
  for (int attempt = 0; attempt < 60; ++attempt) {
    // The lock lasts as long as lock_fd_ stays open, and the kernel drops it when the process
    // dies, so a crash leaves no stale lock.
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
      // Set before listen_socket starts the thread, which reads it without a mutex.
      on_second_ = std::move(on_second);
      if (auto listening = listen_socket(); !listening) return listening.error();
      return InstanceRole::Primary;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return make_error(os_error("cannot lock " + lock_path));
    // A failed hand-over leads back to the lock, so this process can still become the first if the
    // other one ends meanwhile.
    if (forward(message.value())) return InstanceRole::Secondary;
    usleep(50 * 1000);
  }
  return make_error("another instance is running but does not answer");
}

// Call only with the lock held; otherwise the unlink could take away a running instance's socket.
Status UnixSingleInstance::listen_socket() {
  std::string path = socket_path();
  bool fits = false;
  sockaddr_un address = address_of(path, fits);
  if (!fits) return make_error("the socket path is too long: " + path);
  unlink(path.c_str());  // left behind by an instance that crashed
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return make_error(os_error("cannot create the instance socket"));
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return make_error(os_error("cannot bind " + path));
  }
  // Peers cannot connect before listen, so the mode is already in place for the first of them.
  chmod(path.c_str(), 0600);
  if (listen(listen_fd_, 8) != 0) return make_error(os_error("cannot listen on " + path));
  if (pipe2(wake_, O_CLOEXEC) != 0) return make_error(os_error("cannot create a pipe"));
  // Started last, when the listening socket and the wake pipe that it polls both exist.
  thread_ = std::thread([this] { serve(); });
  return {};
}

// True only when the acknowledgement arrived. Anything else counts as no answer, and acquire tries
// again.
bool UnixSingleInstance::forward(const std::string& message) {
  bool fits = false;
  sockaddr_un address = address_of(socket_path(), fits);
  if (!fits) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool done = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAckTimeoutMs);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peer_is_us(fd)) {
    std::size_t sent = 0;
    while (sent < message.size() && wait_for(fd, POLLOUT, deadline)) {
      ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char ack = 0;
    // Closing the sending side marks the end of the request; serve_one reads until then before it
    // decodes.
    done = sent == message.size() && shutdown(fd, SHUT_WR) == 0 && wait_for(fd, POLLIN, deadline) &&
           read(fd, &ack, 1) == 1 && ack == kAck;
  }
  close(fd);
  return done;
}

void UnixSingleInstance::serve() {
  while (true) {
    pollfd entries[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The destructor's byte is looked at before new connections, so a waiting peer does not delay
    // the end.
    if (entries[1].revents) return;
    if (!(entries[0].revents & POLLIN)) continue;
    int connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serve_one(connection);
    close(connection);
  }
}

void UnixSingleInstance::serve_one(int connection) {
  // Another user's process gets nothing; a slow peer is cut off.
  if (!peer_is_us(connection)) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerTimeoutMs);
  std::string bytes;
  char chunk[4096];
  while (wait_for(connection, POLLIN, deadline)) {
    ssize_t n = read(connection, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxRequestBytes) return;
  }
  // A request cut short by the deadline fails here, and its sender sees the connection close
  // without an acknowledgement.
  auto request = decode_request(bytes);
  if (!request) return;
  // The posted work holds its own copy of the handler and not this object, so it may run after the
  // object is gone.
  auto handler = on_second_;
  if (handler) {
    loop_.run_on_main([handler, request = std::move(request).value()]() mutable {
      handler(std::move(request.args), std::move(request.working_folder));
    });
  }
  // Confirms that the request was taken over, not that the handler has already run.
  char ack = kAck;
  (void)!send(connection, &ack, 1, MSG_NOSIGNAL);
}

}  // namespace dicewick::platform::posix
