#pragma once
// The favourite record as the shell and links modules need it. The full set
// of stored records, their readers and writers live in persist/records.hpp.
#include <optional>
#include <string>

namespace dicewick::persist {

enum class RollMode { Normal, Advantage, Disadvantage };

struct Favorite {
  std::string id;
  std::string name;
  std::string expression;
  RollMode mode = RollMode::Normal;
  std::optional<std::string> damage;
  std::optional<std::string> critical;
  std::optional<std::string> shortcut;
  bool operator==(const Favorite&) const = default;
};

}  // namespace dicewick::persist
