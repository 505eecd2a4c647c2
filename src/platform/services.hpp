#pragma once
// Small desktop services the page and the shell use.
#include <string>

#include "base/result.hpp"

namespace dicewick::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual Status write_text(const std::string& text) = 0;
};

// Opens an address with the desktop's default handler. The backend refuses
// any address outside the allowed sites before anything is launched.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(const std::string& address) = 0;
};

}  // namespace dicewick::platform
