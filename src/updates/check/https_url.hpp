#pragma once
// Update addresses: only https is spoken to the update server. The
// transport's front refuses any other address before a transfer, and the
// manifest reader an offer of one.
#include <string_view>

namespace dicewick::updates {

// Whether `url` starts with the https scheme (letter case ignored).
bool is_https_url(std::string_view url);

}  // namespace dicewick::updates
