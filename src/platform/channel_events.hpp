#pragma once
// The page's event subscriptions, as the command channel keeps them, and the
// script that hands one emitted event to the page's dispatcher.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"

namespace dicewick::platform {

struct Subscription {
  std::uint64_t id = 0;
  std::string event;
  std::optional<std::string> target;  // a window label; none = any target
  std::uint64_t handler = 0;          // the page's callback number
};

// Thread-safe.
class EventSubscriptions {
 public:
  std::uint64_t listen(std::string event, std::optional<std::string> target, std::uint64_t handler);
  // False when no such subscription exists.
  bool unlisten(std::string_view event, std::uint64_t id);
  // Subscriptions that hear `event` emitted to the window `window_label`.
  std::vector<Subscription> matching(std::string_view event, std::string_view window_label) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Subscription> subscriptions_;
  std::uint64_t next_id_ = 1;
};

// window.__dicewickDispatch(handler, {"event": ..., "id": ..., "payload": ...})
// The payload goes in as our own serialisation of a JSON value, so no script
// text but ours reaches the page.
std::string dispatch_script(const Subscription& subscription, const Json& payload);

}  // namespace dicewick::platform
