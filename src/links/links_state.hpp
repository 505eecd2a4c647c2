#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "links/link_request.hpp"
#include "persist/records_fwd.hpp"
#include "platform/clock.hpp"

namespace dicewick {
struct App;
}

namespace dicewick::links {

struct Links {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> favorites;  // (id, name) as stored
  std::optional<platform::Instant> last_roll_link_at;
  std::optional<platform::Instant> last_open_at;
  std::optional<std::pair<LinkRequest, std::size_t>> queued;
  std::optional<std::pair<LinkError, std::size_t>> last_error;
  bool ready = false;
  bool allow_links = true;
};

// Replaces the favourites index with each stored favourite's id and name.
void set_link_favorites(App& app, const std::vector<persist::Favorite>& favorites);

// The id of the first indexed favourite whose name equals `name` under full
// Unicode lower-casing; none when no name matches. Call with `links` locked.
std::optional<std::string> find_favorite_id(const Links& links, std::string_view name);

}  // namespace dicewick::links
