/*
 * Keeps a list of event subscriptions behind one mutex and builds the script that delivers an
 * event to one of them. An emitter asks for the matching subscriptions, then builds one script for
 * each.
 */
#include "platform/channel_events.hpp"

#include <algorithm>

namespace dicewick::platform {

std::uint64_t EventSubscriptions::listen(std::string event, std::optional<std::string> target, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  // Ids count up under the lock and are not reset by clear(), so an old id cannot match a later
  // subscription.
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

// Returns copies, so the caller can work through them without the lock while others subscribe or
// unsubscribe.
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

std::string dispatch_script(const Subscription& subscription, const Json& payload) {
  Json message = Json::object();
  message["event"] = subscription.event;
  message["id"] = subscription.id;
  message["payload"] = payload;
  // The && skips the call while the page has not defined its dispatcher.
  return "window.__dicewickDispatch&&window.__dicewickDispatch(" + std::to_string(subscription.handler) + "," +
         to_compact(message) + ")";
}

}  // namespace dicewick::platform
