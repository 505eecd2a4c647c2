#pragma once
// An HTTPS client that records each request and answers from a script: the
// next scripted answer, or a transport failure when the script is empty.
// It can hold posts until released or shut down.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/https_client.hpp"

namespace dicewick::platform::fake {

class FakeHttpsClient final : public HttpsClient {
 public:
  std::optional<HttpsAnswer> post(const HttpsPost& request) override {
    std::unique_lock lock(mutex_);
    requests_.push_back(request);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_ || shut_down_; });
    if (shut_down_ || answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void shut_down() override {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
    changed_.notify_all();
  }

  void answer(std::optional<HttpsAnswer> next) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(next));
  }
  // Posts wait from now on, until release() or shut_down().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Waits until `count` posts have come in.
  void wait_requests(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return requests_.size() >= count; });
  }
  std::vector<HttpsPost> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool was_shut_down() const {
    std::lock_guard lock(mutex_);
    return shut_down_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::optional<HttpsAnswer>> answers_;
  std::vector<HttpsPost> requests_;
  bool holding_ = false;
  bool shut_down_ = false;
};

}  // namespace dicewick::platform::fake
