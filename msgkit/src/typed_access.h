// The typed put and get forms differ only in type code and item type; these
// templates hold their shared rules so every export stays one line.
#pragma once

#include <cstdint>
#include <cstring>

#include "tkv_pair.h"
#include "tkv_set.h"

namespace msgkit {

template <typename T>
int32_t PutNumber(TKVSet* set, int32_t key, int32_t type, T value) {
  if (set == nullptr) return TKV_ERR_PARAM;
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  return set->PutValue(key, type, bytes, sizeof(T));
}

template <typename T>
int32_t PutItems(TKVSet* set, int32_t key, int32_t type, const T* items, int32_t n) {
  if (set == nullptr || items == nullptr || n < 0) return TKV_ERR_PARAM;
  const uint64_t size = static_cast<uint64_t>(n) * sizeof(T);
  if (size > UINT32_MAX) return TKV_ERR_PARAM;
  return set->PutValue(key, type, reinterpret_cast<const uint8_t*>(items),
                       static_cast<uint32_t>(size));
}

// A scalar pair must hold exactly one item; anything else came in through
// TKVSet_Put and is refused rather than read out of bounds.
template <typename T>
int32_t GetNumber(TKVSet* set, int32_t key, int32_t type, T* value) {
  if (set == nullptr || value == nullptr) return TKV_ERR_PARAM;
  TKVPair* pair = nullptr;
  const int32_t result = set->FindTyped(key, type, &pair);
  if (result != TKV_OK) return result;
  if (pair->size != sizeof(T)) return TKV_ERR_FORMAT;
  std::memcpy(value, pair->value, sizeof(T));
  return TKV_OK;
}

template <typename T>
int32_t GetItems(TKVSet* set, int32_t key, int32_t type, const T** items, int32_t* n) {
  if (set == nullptr || items == nullptr || n == nullptr) return TKV_ERR_PARAM;
  TKVPair* pair = nullptr;
  const int32_t result = set->FindTyped(key, type, &pair);
  if (result != TKV_OK) return result;
  const uint32_t itemCount = pair->size / static_cast<uint32_t>(sizeof(T));
  *items = static_cast<const T*>(pair->value);
  *n = itemCount > INT32_MAX ? INT32_MAX : static_cast<int32_t>(itemCount);
  return TKV_OK;
}

}  // namespace msgkit
