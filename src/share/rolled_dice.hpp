#pragma once
// A finished roll as the page reports it for sharing.
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "persist/records_fwd.hpp"

namespace dicewick::share {

struct RolledDice {
  std::string label;
  std::string expression;
  persist::RollMode mode = persist::RollMode::Normal;
  // Every die's value, term by term, in rolling order.
  std::vector<std::uint32_t> values;
  bool operator==(const RolledDice&) const = default;
};

// An object with the keys label, expression, mode and values (others are
// ignored), or an array of the four in that order. The value must come from
// a reader that refuses a repeated key.
Result<RolledDice> read_rolled_dice(const Json& value);

}  // namespace dicewick::share
