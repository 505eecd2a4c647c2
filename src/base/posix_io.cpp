/*
 * Turns errno values into text and writes whole buffers to a descriptor. An empty buffer succeeds
 * without a call to write.
 */
#include "base/posix_io.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dicewick {

std::string system_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in buffer.
  const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
  return text ? std::string(text) : "error " + std::to_string(error_number);
}

Status write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      // An interrupted call wrote nothing, so data and left still describe the remaining bytes.
      if (errno == EINTR) continue;
      return make_error(system_error_text(errno));
    }
    // Without this exit a write that makes no progress would loop forever.
    if (written == 0) return make_error("failed to write whole buffer");
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace dicewick
