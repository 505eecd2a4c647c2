#pragma once
// An HTTPS client that records each request and answers from a script: the
// next scripted answer, or a transport failure when the script is empty.
// It can hold posts until released or shut down.
#include <deque>
#include <mutex>
#include <vector>

#include "platform/fake/fake_gate.hpp"
#include "platform/https_client.hpp"

namespace dicewick::platform::fake {

class FakeHttpsClient final : public HttpsClient {
 public:
  std::optional<HttpsAnswer> post(const HttpsPost& request) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    gate_.pass();
    std::lock_guard lock(mutex_);
    if (shut_down_ || answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  // Held posts go on, as transport failures, and so does every later one.
  void shut_down() override {
    {
      std::lock_guard lock(mutex_);
      shut_down_ = true;
    }
    gate_.release();
  }

  void answer(std::optional<HttpsAnswer> next) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(next));
  }
  // Posts wait from now on, until release() or shut_down().
  void hold() { gate_.hold(); }
  void release() { gate_.release(); }
  // Waits until `count` posts have come in.
  bool wait_posts(int count) { return gate_.wait_passed(count); }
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
  Gate gate_;
  std::deque<std::optional<HttpsAnswer>> answers_;
  std::vector<HttpsPost> requests_;
  bool shut_down_ = false;
};

}  // namespace dicewick::platform::fake
