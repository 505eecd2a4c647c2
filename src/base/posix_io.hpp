#pragma once
// Small POSIX helpers every module shares.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dicewick {

// The operating system's text for an errno value.
std::string system_error_text(int error_number);

// Writes all of `bytes` to `fd`, retrying short writes and interruptions.
Status write_all(int fd, std::string_view bytes);

}  // namespace dicewick
