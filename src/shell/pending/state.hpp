#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace dicewick::shell::pending {

enum class RollSource { Link, Shortcut };

// What the page is asked to roll.
struct PendingRoll {
  enum class Kind { Favorite, Roll, NotUnderstood };
  Kind kind = Kind::NotUnderstood;
  std::string id;  // favorite
  RollSource source = RollSource::Link;
  std::string expression;  // roll
};

struct PendingRolls {
  std::mutex mutex;
  struct Slot {
    PendingRoll roll;
    platform::Instant stored_at;
  };
  // Empty when nothing waits; there is no queue, so a newer roll overwrites it.
  std::optional<Slot> slot;
};

}  // namespace dicewick::shell::pending
