/*
 * Each fake appends its input to a public list and answers success, unless a failure text is set;
 * then it answers that error and records nothing.
 */
#pragma once
// Clipboard and opener that record what they were given.
#include <optional>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace dicewick::platform::fake {

class FakeClipboard final : public Clipboard {
 public:
  Status write_text(const std::string& text) override {
    // The failure is not used up: later calls fail too until the test resets it.
    if (failure) return make_error(*failure);
    written.push_back(text);
    return {};
  }
  std::vector<std::string> written;
  std::optional<std::string> failure;
};

class FakeOpener final : public Opener {
 public:
  Status open_url(const std::string& address) override {
    if (failure) return make_error(*failure);
    opened.push_back(address);
    return {};
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

}  // namespace dicewick::platform::fake
