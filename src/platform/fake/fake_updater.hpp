#pragma once
// An updater service in memory: answers checks from a queue, records what
// it was asked to check, install and restart.
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/updater.hpp"

namespace dicewick::platform::fake {

class FakeUpdater final : public Updater {
 public:
  Result<std::optional<AvailableUpdate>> check(const UpdateRequest& request) override {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    if (answers.empty()) return make_error("no answer queued");
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Status download_and_install(const AvailableUpdate& update) override {
    std::lock_guard lock(mutex);
    installs.push_back(update);
    return {};
  }
  Status restart_now() override {
    ++restarts;
    return make_error("not restarted in a test");
  }

  std::mutex mutex;
  std::deque<Result<std::optional<AvailableUpdate>>> answers;
  std::vector<UpdateRequest> requests;
  std::vector<AvailableUpdate> installs;
  int restarts = 0;
};

}  // namespace dicewick::platform::fake
