// libFuzzer target: any bytes as the JSON of a shared roll, through the
// strict reader (a repeated key refused), the RolledDice reader and the chat message. Traps when a
// message holds a control character or is not UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.hpp"
#include "base/text/utf8.hpp"
#include "require.hpp"
#include "share/chat_message.hpp"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = dicewick::parse_json_strict(text, dicewick::RepeatedKeys::Refuse);
  if (!parsed) return 0;
  const auto roll = dicewick::share::read_rolled_dice(parsed.value());
  if (!roll) return 0;
  for (const char* name : {"", "Ann", "\t_x_\xE2\x80\x8B"}) {
    const auto message = dicewick::share::build_chat_message(roll.value(), name);
    if (!message) continue;
    require(dicewick::text::is_valid_utf8(*message));
    for (const char c : *message) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  return 0;
}
