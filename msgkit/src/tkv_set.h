// TKVSet: an ordered set of typed key-value pairs, newest pair first.
//
// The pairs form a singly linked list from head.next to tail. Both sentinels
// are embedded; tail.next points to tail itself, and lookups write the
// searched key into tail.key so the walk needs no end test. `length` and
// `count` track the set string size and the pair count, modulo 65536 and 256,
// and always match the pairs really held.
#pragma once

#include <cstdint>

#include "msgkit.h"

class TKVSet final {
 public:
  TKVSet();
  // Deliberately not virtual: the record has exactly two virtual slots.
  ~TKVSet();
  TKVSet(const TKVSet&) = delete;
  TKVSet& operator=(const TKVSet&) = delete;

  // The byte form (tkv_codec.cpp). Slot order is part of the interface.
  virtual int32_t KVSet2String(uint8_t* buffer, int32_t capacity);
  virtual int32_t String2KVSet(const uint8_t* input, int32_t length);

  // Puts: TKV_OK, TKV_REPLACED, TKV_ERR_PARAM, TKV_ERR_MEMORY (set unchanged).
  int32_t PutValue(int32_t key, int32_t type, const uint8_t* bytes, uint32_t size);
  int32_t PutStrings(int32_t key, const char* const* texts, uint32_t n);
  int32_t PutNested(int32_t key, TKVSet& other);

  // Lookup; leaves the cursor on the pair found or on tail.
  TKVPair* Find(int32_t key);
  // Find plus a type check: TKV_OK, TKV_ERR_NOT_FOUND or TKV_ERR_TYPE.
  int32_t FindTyped(int32_t key, int32_t type, TKVPair** found);

  int32_t Remove(int32_t key);
  void Clear();
  bool IsEmpty() const { return head.next == &tail; }

  // Makes this set hold copies of source's pairs in reverse order; false
  // (and this set unchanged) when memory ran out. source may be this set.
  bool CopyFrom(TKVSet& source);

  // Iteration: TKV_OK with *pair set, TKV_ERR_NOT_FOUND, or TKV_END.
  int32_t First(TKVPair** pair);
  int32_t Next(TKVPair** pair);

  void Dump(char* text);

  uint16_t length;
  uint8_t count;
  TKVPair head;
  TKVPair tail;
  TKVPair* cursor;

 private:
  void InsertFront(TKVPair* pair);
  void Unlink(TKVPair* previous);
  // Moves every pair of `other` into this set (emptied first) in their order.
  void TakePairsFrom(TKVSet& other);
};
