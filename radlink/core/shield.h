// Keeps exceptions (memory exhaustion above all) from crossing the C
// boundary. Every export that allocates, or calls code that may throw, runs
// its body through Shielded. The exports that only read, compare, set a
// number or pointer, or free cannot throw and call straight through: the
// dictionary-buffer and version exports, Pak_FreeRadPak,
// Pak_EmptyRadPakAttrList, the getters and setters of a packet's fields
// (except Pak_SetSecret, which copies the secret) and the queries
// Pak_GetAttr_*, Pak_DelAttr_* and Pak_CompareAttrType (except
// Pak_GetAttr_at_vt, which builds a text).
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
