#include "platform/posix/transfer_stop.hpp"

#include <memory>

namespace dicewick::platform::posix {

namespace {

struct MultiFree {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// libcurl's own wait between two looks at a transfer; a stop or the
// transfer's own timers end it sooner.
constexpr int kPollMs = 1000;

CURLcode finished_result(CURLM* multi) {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE) return message->data.result;
  }
  return CURLE_FAILED_INIT;
}

}  // namespace

TransferStop::Watch TransferStop::on_stop(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_++;
  if (stopped_) {
    wake();
  } else {
    waits_.emplace(id, std::move(wake));
  }
  return Watch(*this, id);
}

void TransferStop::forget(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  waits_.erase(id);
}

void TransferStop::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (auto& [id, wake] : waits_) wake();
  waits_.clear();
}

bool TransferStop::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

CURLcode TransferStop::perform(CURL* easy) {
  std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
  if (!multi) return CURLE_OUT_OF_MEMORY;
  CURLM* m = multi.get();
  const Watch watch = on_stop([m] { curl_multi_wakeup(m); });
  // A transfer stopped while libcurl's resolver thread still waits for the
  // name leaves that thread behind instead of waiting for it.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  if (curl_multi_add_handle(m, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  // A stop between the look and the poll is not lost: its wake-up waits in
  // the multi handle until the poll takes it.
  while (!stopped()) {
    int running = 0;
    if (curl_multi_perform(m, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      result = finished_result(m);
      break;
    }
    if (curl_multi_poll(m, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(m, easy);
  return result;
}

}  // namespace dicewick::platform::posix
