/*
 * Remembers the open picker, if there is one, under a mutex.
 */
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/clock.hpp"

namespace dicewick::shell::picker {

enum class PickerKind { File, Color };

struct PickerRecord {
  platform::Instant opened_at;
  bool blurred = false;
  PickerKind kind = PickerKind::File;
};

struct PickerState {
  std::mutex mutex;
  std::optional<PickerRecord> record;
  // Raised for each recorded picker, so an older picker's timer cannot clear a newer record.
  std::uint64_t generation = 0;
};

}  // namespace dicewick::shell::picker
