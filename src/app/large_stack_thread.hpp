#pragma once
#include <cstddef>
#include <functional>

namespace dicewick::app {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it
// to end. False when the thread could not be started (work did not run).
bool run_on_large_stack(const std::function<void()>& work, std::size_t stack_bytes = kContextStackBytes);

}  // namespace dicewick::app
