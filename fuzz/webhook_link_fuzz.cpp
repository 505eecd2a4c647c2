// libFuzzer target: any bytes into the webhook link check. Traps when an
// accepted link is not a clean Discord webhook address.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "require.hpp"
#include "share/webhook_link.hpp"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto link = dicewick::share::validate_webhook_url(text);
  if (!link) return 0;
  require(link->size() <= 256);
  for (const char c : *link) require(c > 0x20 && c < 0x7F);
  const std::string_view view(*link);
  require(view.substr(0, 20) == "https://discord.com/" || view.substr(0, 23) == "https://discordapp.com/");
  require(text.find(view) != std::string_view::npos);
  // The trimmed link is accepted as it is.
  require(dicewick::share::validate_webhook_url(view) == link);
  return 0;
}
