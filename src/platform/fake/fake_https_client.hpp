#pragma once
// An HTTPS client that records each request and answers from a script: the
// next scripted answer, or a transport failure when the script is empty.
#include <deque>
#include <mutex>
#include <vector>

#include "platform/https_client.hpp"

namespace dicewick::platform::fake {

class FakeHttpsClient final : public HttpsClient {
 public:
  std::optional<HttpsAnswer> post(const HttpsPost& request) override {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void answer(std::optional<HttpsAnswer> next) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(next));
  }
  std::vector<HttpsPost> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<HttpsAnswer>> answers_;
  std::vector<HttpsPost> requests_;
};

}  // namespace dicewick::platform::fake
