// Helpers of the msgkit fuzz targets: a set's pairs as plain values, encoding
// into exact-size buffers, and a check that runs every reading export over a
// decoded set.
#pragma once

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz_support.h"
#include "msgkit.h"

namespace fuzz {

constexpr int32_t kMaxSetString = 32767;
constexpr int kMaxNesting = 3;

struct Pair {
  int32_t key = 0;
  int32_t type = 0;
  std::vector<uint8_t> value;
  bool operator==(const Pair& other) const {
    return key == other.key && type == other.type && value == other.value;
  }
};

// The pairs from the newest to the oldest. The slots of a StringArray block
// hold pointers or offsets that depend on where the block lives; they are
// zeroed so that two sets with the same strings compare equal.
inline std::vector<Pair> Pairs(TKVSet* set) {
  std::vector<Pair> pairs;
  TKVPair* head = TKVSet_GetHead(set);
  FUZZ_CHECK(head != nullptr);
  for (TKVPair* p = head->next; p != nullptr && p->next != p; p = p->next) {
    Pair pair;
    pair.key = p->key;
    pair.type = p->type;
    FUZZ_CHECK((p->size == 0) == (p->value == nullptr));
    if (p->size != 0)
      pair.value.assign(static_cast<const uint8_t*>(p->value),
                        static_cast<const uint8_t*>(p->value) + p->size);
    if (p->type == TKVType_StringArray && pair.value.size() >= 4) {
      uint32_t m = 0;
      std::memcpy(&m, pair.value.data(), 4);
      const std::size_t slots = std::min<std::size_t>(std::size_t{m} * 4, pair.value.size() - 4);
      std::fill(pair.value.begin() + 4, pair.value.begin() + 4 + static_cast<std::ptrdiff_t>(slots),
                0);
    }
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

inline std::vector<Pair> Reversed(std::vector<Pair> pairs) {
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

// The set string, written into a buffer of exactly the set's length.
inline std::vector<uint8_t> Encode(TKVSet* set) {
  const uint32_t length = TKVSet_GetLength(set);
  std::vector<uint8_t> out(length);
  const int32_t written = TKVSet_KVSet2String(set, out.data(), static_cast<int32_t>(length));
  FUZZ_CHECK(written == static_cast<int32_t>(length));
  // One octet less never fits and never writes past the end.
  if (length > 4) {
    std::vector<uint8_t> tight(length - 1);
    FUZZ_CHECK(TKVSet_KVSet2String(set, tight.data(), static_cast<int32_t>(tight.size())) == 0);
  }
  return out;
}

inline uint32_t ItemWidth(int32_t type) {
  switch (type) {
    case TKVType_Short:
    case TKVType_UShort:
    case TKVType_ShortArray:
    case TKVType_UShortArray:
      return 2;
    case TKVType_Byte:
    case TKVType_ByteArray:
    case TKVType_String:
    case TKVType_None:
    case TKVType_StringArray:
      return 1;
    default:
      return 4;
  }
}

inline bool IsArray(int32_t type) {
  return type >= TKVType_ByteArray;
}

// The typed get of pair's own type. For a key held once, the answer is the
// pair; a scalar whose size is not one item answers TKV_ERR_FORMAT.
inline void CheckTypedGet(TKVSet* set, const Pair& pair, bool unique) {
  int32_t result = TKV_OK;
  int32_t n = -1;
  const void* items = nullptr;
  union {
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    float f;
  } scalar{};
  switch (pair.type) {
    case TKVType_Byte:
      result = TKVSet_GetByte(set, pair.key, &scalar.u8);
      break;
    case TKVType_Short:
      result = TKVSet_GetShort(set, pair.key, &scalar.i16);
      break;
    case TKVType_UShort:
      result = TKVSet_GetUShort(set, pair.key, &scalar.u16);
      break;
    case TKVType_Int:
      result = TKVSet_GetInt(set, pair.key, &scalar.i32);
      break;
    case TKVType_UInt:
      result = TKVSet_GetUInt(set, pair.key, &scalar.u32);
      break;
    case TKVType_Bool:
      result = TKVSet_GetBool(set, pair.key, &scalar.i32);
      break;
    case TKVType_Float:
      result = TKVSet_GetFloat(set, pair.key, &scalar.f);
      break;
    case TKVType_Error:
      result = TKVSet_GetError(set, pair.key, &scalar.i32);
      break;
    case TKVType_Status:
      result = TKVSet_GetStatus(set, pair.key, &scalar.i32);
      break;
    case TKVType_Symbol:
      result = TKVSet_GetSymbol(set, pair.key, &scalar.i32);
      break;
    case TKVType_Time:
      result = TKVSet_GetTime(set, pair.key, &scalar.i32);
      break;
    case TKVType_String: {
      const char* text = nullptr;
      result = TKVSet_GetString(set, pair.key, &text);
      if (result == TKV_OK && unique)
        FUZZ_CHECK(text != nullptr && std::strlen(text) < pair.value.size());
      break;
    }
    case TKVType_ByteArray:
      result = TKVSet_GetByteArray(set, pair.key, reinterpret_cast<const uint8_t**>(&items), &n);
      break;
    case TKVType_ShortArray:
      result = TKVSet_GetShortArray(set, pair.key, reinterpret_cast<const int16_t**>(&items), &n);
      break;
    case TKVType_UShortArray:
      result = TKVSet_GetUShortArray(set, pair.key, reinterpret_cast<const uint16_t**>(&items), &n);
      break;
    case TKVType_IntArray:
      result = TKVSet_GetIntArray(set, pair.key, reinterpret_cast<const int32_t**>(&items), &n);
      break;
    case TKVType_UIntArray:
      result = TKVSet_GetUIntArray(set, pair.key, reinterpret_cast<const uint32_t**>(&items), &n);
      break;
    case TKVType_BoolArray:
      result = TKVSet_GetBoolArray(set, pair.key, reinterpret_cast<const int32_t**>(&items), &n);
      break;
    case TKVType_FloatArray:
      result = TKVSet_GetFloatArray(set, pair.key, reinterpret_cast<const float**>(&items), &n);
      break;
    case TKVType_SymbolArray:
      result = TKVSet_GetSymbolArray(set, pair.key, reinterpret_cast<const int32_t**>(&items), &n);
      break;
    case TKVType_ErrorArray:
      result = TKVSet_GetErrorArray(set, pair.key, reinterpret_cast<const int32_t**>(&items), &n);
      break;
    case TKVType_StatusArray:
      result = TKVSet_GetStatusArray(set, pair.key, reinterpret_cast<const int32_t**>(&items), &n);
      break;
    case TKVType_StringArray: {
      const char* const* texts = nullptr;
      result = TKVSet_GetStringArray(set, pair.key, &texts, &n);
      if (result == TKV_OK && unique) {
        uint32_t m = 0;
        std::memcpy(&m, pair.value.data(), 4);
        FUZZ_CHECK(n == static_cast<int32_t>(m));
        std::size_t total = 4 + std::size_t{m} * 4;
        for (int32_t i = 0; i < n; ++i) total += std::strlen(texts[i]) + 1;  // each string readable
        FUZZ_CHECK(total == pair.value.size());
      }
      break;
    }
    default:
      return;  // no typed get for this type code
  }
  if (!unique) {
    FUZZ_CHECK(result == TKV_OK || result == TKV_ERR_TYPE || result == TKV_ERR_FORMAT);
    return;
  }
  const uint32_t width = ItemWidth(pair.type);
  if (!IsArray(pair.type) && pair.type != TKVType_String && pair.value.size() != width) {
    FUZZ_CHECK(result == TKV_ERR_FORMAT);
    return;
  }
  FUZZ_CHECK(result == TKV_OK);
  if (IsArray(pair.type) && pair.type != TKVType_StringArray) {
    FUZZ_CHECK(n == static_cast<int32_t>(pair.value.size() / width));
    FUZZ_CHECK((n == 0) == (items == nullptr));
  }
}

// Every reading export over set, whose pairs are `pairs`.
inline void CheckReading(TKVSet* set, const std::vector<Pair>& pairs) {
  FUZZ_CHECK(TKVSet_isEmpty(set) == (pairs.empty() ? 1 : 0));
  FUZZ_CHECK(TKVSet_GetNumElements(set) == pairs.size() % 256);
  std::size_t largest = 1, bytes = 0;
  std::multiset<int32_t> keys;
  for (const Pair& p : pairs) {
    largest = std::max(largest, p.value.size());
    bytes += p.value.size();
    keys.insert(p.key);
  }

  // Iteration gives every pair in list order, and copies out its bytes.
  std::vector<uint8_t> buffer(largest);
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  int32_t result = TKVSet_GetFirstKey1(set, &key, &type, &size, buffer.data());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    FUZZ_CHECK(result == TKV_OK);
    FUZZ_CHECK(key == pairs[i].key && type == pairs[i].type && size == pairs[i].value.size());
    if (type != TKVType_StringArray)
      FUZZ_CHECK(std::equal(pairs[i].value.begin(), pairs[i].value.end(), buffer.begin()));
    result = TKVSet_GetNextKey1(set, &key, &type, &size, buffer.data());
  }
  FUZZ_CHECK(result == (pairs.empty() ? TKV_ERR_NOT_FOUND : TKV_END));
  result = TKVSet_GetFirstKey2(set, &key, &type, &size);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    FUZZ_CHECK(result == TKV_OK && key == pairs[i].key);
    result = TKVSet_GetNextKey2(set, &key, &type, &size);
  }
  FUZZ_CHECK(result == (pairs.empty() ? TKV_ERR_NOT_FOUND : TKV_END));

  for (const Pair& p : pairs) {
    const bool unique = keys.count(p.key) == 1;
    CheckTypedGet(set, p, unique);
    // Exact room for the pair; the first pair with a key held twice may be larger.
    std::vector<uint8_t> exact(unique ? std::max<std::size_t>(p.value.size(), 1) : largest);
    int32_t gotType = 0;
    uint32_t gotSize = 0;
    FUZZ_CHECK(TKVSet_Get(set, p.key, &gotType, &gotSize, exact.data()) == TKV_OK);
    if (unique) FUZZ_CHECK(gotType == p.type && gotSize == p.value.size());
  }

  // The dump, into the room the header asks for (with pointers printed in
  // full on this platform).
  const std::size_t room = 64 + pairs.size() * (48 + 2 * (2 + 2 * sizeof(void*))) + 3 * bytes + 1;
  std::vector<char> text(room);
  TKVSet_printLog(set, text.data());
  FUZZ_CHECK(std::memchr(text.data(), '\0', text.size()) != nullptr);
}

}  // namespace fuzz
