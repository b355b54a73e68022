// Shared helpers for the msgkit tests: owning handles, byte vectors, and a
// walk over a set's pairs through the public head pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgkit.h"

namespace msgkit_test {

struct SetDeleter {
  void operator()(TKVSet* set) const { TKVSet_Free(set); }
};
struct MessageDeleter {
  void operator()(CTtranInfo* msg) const { CTtranInfo_Free(msg); }
};
using SetPtr = std::unique_ptr<TKVSet, SetDeleter>;
using MessagePtr = std::unique_ptr<CTtranInfo, MessageDeleter>;
using Bytes = std::vector<uint8_t>;

inline SetPtr NewSet() {
  return SetPtr(TKVSet_Malloc());
}

inline MessagePtr NewMessage(TKVSet* body = nullptr) {
  return MessagePtr(CTtranInfo_Malloc(0x00200005u, 0x00500007u, 0x00200C01u, body, 11, 22, 33, 44));
}

// The pairs from the first (newest) to the last, read through TKVSet_GetHead.
inline std::vector<const TKVPair*> Pairs(TKVSet* set) {
  std::vector<const TKVPair*> pairs;
  const TKVPair* pair = TKVSet_GetHead(set)->next;
  while (pair->next != pair) {
    pairs.push_back(pair);
    pair = pair->next;
  }
  return pairs;
}

inline std::vector<int32_t> Keys(TKVSet* set) {
  std::vector<int32_t> keys;
  for (const TKVPair* pair : Pairs(set)) keys.push_back(pair->key);
  return keys;
}

// What length and count must be for the pairs really held.
inline uint32_t ExpectedLength(TKVSet* set) {
  uint32_t length = 4;
  for (const TKVPair* pair : Pairs(set)) length += 12 + pair->size;
  return length % 65536;
}

inline uint32_t ExpectedCount(TKVSet* set) {
  return static_cast<uint32_t>(Pairs(set).size() % 256);
}

// The set string of `set`; empty when the encoder answers anything but its
// length.
inline Bytes Encode(TKVSet* set) {
  Bytes out(TKVSet_GetLength(set));
  const int32_t written = TKVSet_KVSet2String(set, out.data(), static_cast<int32_t>(out.size()));
  if (written != static_cast<int32_t>(out.size())) return {};
  return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace msgkit_test
