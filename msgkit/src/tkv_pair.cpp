/*
 * Allocates a pair record and, for a nonzero size, a separate value block. A StringArray value
 * gets extra table room. If either allocation fails, whatever was taken is released and null is
 * answered. DestroyPair frees both parts.
 */
#include "tkv_pair.h"

#include <cstring>

#include "memory.h"
#include "string_array.h"

namespace msgkit {

TKVPair* CreateUnfilledPair(int32_t key, int32_t type, uint32_t size) {
  auto* pair = static_cast<TKVPair*>(AllocateBytes(sizeof(TKVPair)));
  if (pair == nullptr) return nullptr;
  *pair = TKVPair{key, type, size, nullptr, nullptr};
  if (size == 0) return pair;
  const size_t storage = type == TKVType_StringArray ? StringBlockStorageSize(size) : size;
  pair->value = AllocateBytes(storage);
  if (pair->value == nullptr) {
    ReleaseBytes(pair);
    return nullptr;
  }
  return pair;
}

TKVPair* CreatePair(int32_t key, int32_t type, const uint8_t* bytes, uint32_t size) {
  TKVPair* pair = CreateUnfilledPair(key, type, size);
  // A size of 0 leaves value null and copies nothing.
  if (pair != nullptr && size != 0) std::memcpy(pair->value, bytes, size);
  return pair;
}

void DestroyPair(TKVPair* pair) {
  if (pair == nullptr) return;
  ReleaseBytes(pair->value);
  ReleaseBytes(pair);
}

}  // namespace msgkit
