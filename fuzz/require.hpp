#pragma once
// A property every fuzz input must keep: a broken one stops the run at once,
// so libFuzzer records the input that broke it.
namespace fuzz {

inline void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace fuzz
