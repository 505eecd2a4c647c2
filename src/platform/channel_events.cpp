#include "platform/channel_events.hpp"

#include <algorithm>

#include "core/json.hpp"

namespace dicewick::platform {

std::uint64_t EventSubscriptions::listen(std::string event, std::optional<std::string> target,
                                         std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = next_id_++;
  subscriptions_.push_back({id, std::move(event), std::move(target), handler});
  return id;
}

bool EventSubscriptions::unlisten(std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                         [&](const Subscription& s) { return s.id == id && s.event == event; });
  if (it == subscriptions_.end()) return false;
  subscriptions_.erase(it);
  return true;
}

std::vector<Subscription> EventSubscriptions::matching(std::string_view event, std::string_view window_label) const {
  std::lock_guard lock(mutex_);
  std::vector<Subscription> out;
  for (const auto& s : subscriptions_) {
    if (s.event == event && (!s.target || *s.target == window_label)) out.push_back(s);
  }
  return out;
}

void EventSubscriptions::clear() {
  std::lock_guard lock(mutex_);
  subscriptions_.clear();
}

Result<std::string> dispatch_script(const Subscription& subscription, std::string_view payload_json) {
  Json payload = Json::parse(payload_json, nullptr, false);
  if (payload.is_discarded()) return make_error("the event payload is not JSON");
  // The payload goes in as our own serialisation of the parsed value.
  Json message = Json::object();
  message["event"] = subscription.event;
  message["id"] = subscription.id;
  message["payload"] = std::move(payload);
  return "window.__dicewickDispatch&&window.__dicewickDispatch(" + std::to_string(subscription.handler) + "," +
         to_compact(message) + ")";
}

}  // namespace dicewick::platform
