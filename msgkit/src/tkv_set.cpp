#include "tkv_set.h"

#include <cstring>

#include "memory.h"
#include "string_array.h"
#include "tkv_pair.h"

using msgkit::CreatePair;
using msgkit::CreateUnfilledPair;
using msgkit::DestroyPair;

namespace {
constexpr uint16_t kEmptyLength = 4;    // the set string header alone
constexpr uint32_t kPairOverhead = 12;  // key, type and size on the wire
}  // namespace

TKVSet::TKVSet()
    : length(kEmptyLength),
      count(0),
      head{0, TKVType_None, 0, nullptr, &tail},
      tail{0, TKVType_None, 0, nullptr, &tail},
      cursor(&tail) {}

TKVSet::~TKVSet() {
  Clear();
}

void TKVSet::InsertFront(TKVPair* pair) {
  pair->next = head.next;
  head.next = pair;
  length = static_cast<uint16_t>(length + pair->size + kPairOverhead);
  count = static_cast<uint8_t>(count + 1);
}

void TKVSet::Unlink(TKVPair* previous) {
  TKVPair* victim = previous->next;
  previous->next = victim->next;
  // A cursor on the removed pair steps back, so the next iteration step
  // continues with the pair that followed it.
  if (cursor == victim) cursor = previous;
  length = static_cast<uint16_t>(length - victim->size - kPairOverhead);
  count = static_cast<uint8_t>(count - 1);
  DestroyPair(victim);
}

int32_t TKVSet::PutValue(int32_t key, int32_t type, const uint8_t* bytes, uint32_t size) {
  // The new pair exists before the old one goes, so running out of memory
  // leaves the set as it was.
  TKVPair* pair = CreatePair(key, type, bytes, size);
  if (pair == nullptr) return TKV_ERR_MEMORY;
  const bool replaced = Remove(key) == TKV_OK;
  InsertFront(pair);
  return replaced ? TKV_REPLACED : TKV_OK;
}

int32_t TKVSet::PutStrings(int32_t key, const char* const* texts, uint32_t n) {
  uint32_t size = 0;
  if (!msgkit::StringBlockSizeFor(texts, n, &size)) return TKV_ERR_PARAM;
  TKVPair* pair = CreateUnfilledPair(key, TKVType_StringArray, size);
  if (pair == nullptr) return TKV_ERR_MEMORY;
  msgkit::FillStringBlock(msgkit::ValueBytes(pair), size, texts, n);
  const bool replaced = Remove(key) == TKV_OK;
  InsertFront(pair);
  return replaced ? TKV_REPLACED : TKV_OK;
}

TKVPair* TKVSet::Find(int32_t key) {
  tail.key = key;
  cursor = head.next;
  while (cursor->key != key) cursor = cursor->next;
  return cursor == &tail ? nullptr : cursor;
}

int32_t TKVSet::FindTyped(int32_t key, int32_t type, TKVPair** found) {
  TKVPair* pair = Find(key);
  if (pair == nullptr) return TKV_ERR_NOT_FOUND;
  if (pair->type != type) return TKV_ERR_TYPE;
  *found = pair;
  return TKV_OK;
}

int32_t TKVSet::Remove(int32_t key) {
  tail.key = key;
  TKVPair* previous = &head;
  while (previous->next->key != key) previous = previous->next;
  if (previous->next == &tail) return TKV_ERR_NO_KEY;
  Unlink(previous);
  return TKV_OK;
}

void TKVSet::Clear() {
  TKVPair* pair = head.next;
  while (pair != &tail) {
    TKVPair* next = pair->next;
    DestroyPair(pair);
    pair = next;
  }
  head.next = &tail;
  length = kEmptyLength;
  count = 0;
  cursor = &tail;
}

void TKVSet::TakePairsFrom(TKVSet& other) {
  Clear();
  if (other.IsEmpty()) return;
  TKVPair* last = other.head.next;
  while (last->next != &other.tail) last = last->next;
  head.next = other.head.next;
  last->next = &tail;
  length = other.length;
  count = other.count;
  other.head.next = &other.tail;
  other.Clear();
}

bool TKVSet::CopyFrom(TKVSet& source) {
  // Built aside and moved in at the end: a failed copy changes nothing,
  // and a set can be copied onto itself.
  TKVSet copy;
  for (TKVPair* pair = source.head.next; pair != &source.tail; pair = pair->next) {
    TKVPair* duplicate = CreatePair(pair->key, pair->type, msgkit::ValueBytes(pair), pair->size);
    if (duplicate == nullptr) return false;
    // A StringArray copy gets its own table, pointing into the copy.
    if (duplicate->type == TKVType_StringArray)
      msgkit::BindStringTable(msgkit::ValueBytes(duplicate), duplicate->size);
    copy.InsertFront(duplicate);
  }
  source.cursor = &source.tail;
  TakePairsFrom(copy);
  return true;
}

int32_t TKVSet::First(TKVPair** pair) {
  if (IsEmpty()) return TKV_ERR_NOT_FOUND;
  cursor = head.next;
  *pair = cursor;
  return TKV_OK;
}

int32_t TKVSet::Next(TKVPair** pair) {
  if (IsEmpty()) return TKV_ERR_NOT_FOUND;
  cursor = cursor->next;
  if (cursor == &tail) return TKV_END;
  *pair = cursor;
  return TKV_OK;
}
