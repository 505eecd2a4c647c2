#pragma once
// An updater service in memory: answers checks from a queue, records what
// it was asked to check, install and restart, and can hold a check until the
// test lets it go or the service is shut down, and an install until the
// test lets it go.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/updater.hpp"

namespace dicewick::updates::fake {

class FakeUpdater final : public platform::Updater {
 public:
  Result<std::optional<platform::AvailableUpdate>> check(const platform::UpdateRequest& request) override {
    std::unique_lock lock(mutex);
    requests.push_back(request);
    changed.notify_all();
    changed.wait(lock, [this] { return !hold_check || shut_down_calls > 0; });
    if (shut_down_calls > 0) return make_error("shut down");
    if (answers.empty()) return make_error("no answer queued");
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Status download_and_install(const platform::AvailableUpdate& update) override {
    std::unique_lock lock(mutex);
    installs.push_back(update);
    install_started = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !hold_install; });
    return install_result;
  }
  Status restart_now() override {
    std::lock_guard lock(mutex);
    ++restarts;
    return make_error("not restarted in a test");
  }
  void shut_down() override {
    {
      std::lock_guard lock(mutex);
      ++shut_down_calls;
    }
    changed.notify_all();
  }

  // Queues the answer of the next check.
  void offer(const std::string& version, const std::string& url = "https://updates.test/p") {
    std::lock_guard lock(mutex);
    answers.push_back(
        std::optional<platform::AvailableUpdate>(platform::AvailableUpdate{version, url, "c2ln", "a2V5"}));
  }
  void offer_nothing() {
    std::lock_guard lock(mutex);
    answers.push_back(std::optional<platform::AvailableUpdate>());
  }
  void fail() {
    std::lock_guard lock(mutex);
    answers.push_back(make_error("network down"));
  }
  void release_install() {
    {
      std::lock_guard lock(mutex);
      hold_install = false;
    }
    changed.notify_all();
  }
  void release_check() {
    {
      std::lock_guard lock(mutex);
      hold_check = false;
    }
    changed.notify_all();
  }
  void wait_for_checks(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return requests.size() >= count; });
  }
  void wait_for_install() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return install_started; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Result<std::optional<platform::AvailableUpdate>>> answers;
  std::vector<platform::UpdateRequest> requests;
  std::vector<platform::AvailableUpdate> installs;
  Status install_result;
  bool hold_check = false;
  bool hold_install = false;
  bool install_started = false;
  int restarts = 0;
  int shut_down_calls = 0;
};

}  // namespace dicewick::updates::fake
