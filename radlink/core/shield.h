// Keeps exceptions (memory exhaustion above all) from crossing the C
// boundary: every export runs its body through Shielded.
#pragma once

#include <utility>

namespace radlink {

template <typename R, typename F>
R Shielded(R onFailure, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    return onFailure;
  }
}

template <typename F>
void ShieldedVoid(F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
  }
}

}  // namespace radlink
