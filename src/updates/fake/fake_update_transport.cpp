/*
 * Plays the update server from memory: responses are stored by address, and transfer answers from
 * them while logging what was asked for. One mutex guards the responses, the log and the shut-down
 * flag.
 */
#include "updates/fake/fake_update_transport.hpp"

namespace dicewick::updates::fake {

void FakeUpdateTransport::serve(const std::string& url, Response response) {
  std::lock_guard lock(mutex_);
  responses_[url] = std::move(response);
}

std::vector<std::string> FakeUpdateTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeUpdateTransport::shut_down() {
  std::lock_guard lock(mutex_);
  shut_down_ = true;
}

Status FakeUpdateTransport::transfer(const std::string& url, const TransferLimits& limits, const BodySink& sink) {
  Response response;
  {
    std::lock_guard lock(mutex_);
    // Logged before any refusal, so stopped and unknown addresses show up in requests() too.
    requests_.push_back(url);
    if (shut_down_) return make_error(kTransferStopped);
    auto it = responses_.find(url);
    if (it == responses_.end()) return make_error(status_failure_text(404));
    // Copied so that the sink runs without the lock and may itself call this object.
    response = it->second;
  }
  if (response.network_error) return make_error(*response.network_error);
  if (response.status < 200 || response.status > 299) return make_error(status_failure_text(response.status));
  if (response.body.size() > limits.max_bytes) return make_error("the download is too large");
  // Handed out in small pieces, as a network would.
  constexpr std::size_t kPiece = 4096;
  // A body of 5000 bytes arrives as 4096 and 904; an empty one never calls the sink.
  for (std::size_t at = 0; at < response.body.size(); at += kPiece) {
    if (auto taken = sink(std::string_view(response.body).substr(at, kPiece)); !taken) return taken;
  }
  return {};
}

}  // namespace dicewick::updates::fake
