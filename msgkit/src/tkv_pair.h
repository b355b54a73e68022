// Creation and release of one data pair: the TKVPair record plus its own
// value storage (null when the size is 0).
#pragma once

#include <cstdint>

#include "msgkit.h"

namespace msgkit {

// A pair whose value storage holds `size` bytes still to be filled (plus
// table room for a StringArray). Null when memory ran out.
TKVPair* CreateUnfilledPair(int32_t key, int32_t type, uint32_t size);

// A pair holding a copy of `bytes`, unchanged.
TKVPair* CreatePair(int32_t key, int32_t type, const uint8_t* bytes, uint32_t size);

void DestroyPair(TKVPair* pair);

inline uint8_t* ValueBytes(const TKVPair* pair) {
  return static_cast<uint8_t*>(pair->value);
}

}  // namespace msgkit
