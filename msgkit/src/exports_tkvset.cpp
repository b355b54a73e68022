// The TKVSet_* exports: argument checks and forwarding to TKVSet.
#include <climits>
#include <cstring>

#include "memory.h"
#include "msgkit.h"
#include "string_array.h"
#include "tkv_pair.h"
#include "tkv_set.h"
#include "typed_access.h"

using msgkit::GetItems;
using msgkit::GetNumber;
using msgkit::PutItems;
using msgkit::PutNumber;

namespace {

// Key, type and size are always written. Value bytes are copied only when a buffer is given and
// the pair is not empty. No capacity is checked, so the buffer must hold pair->size bytes.
int32_t ReportPair(const TKVPair* pair, int32_t* key, int32_t* type, uint32_t* size, void* buffer) {
  *key = pair->key;
  *type = pair->type;
  *size = pair->size;
  if (buffer != nullptr && pair->size != 0) std::memcpy(buffer, pair->value, pair->size);
  return TKV_OK;
}

// First or next step of an iteration; `buffer` may be null for the *2 forms.
int32_t Step(TKVSet* set, bool first, int32_t* key, int32_t* type, uint32_t* size, void* buffer,
             bool wantsBuffer) {
  // All argument checks come before First or Next, so a rejected call does not move the set's
  // cursor.
  if (set == nullptr || key == nullptr || type == nullptr || size == nullptr) return TKV_ERR_PARAM;
  if (wantsBuffer && buffer == nullptr) return TKV_ERR_PARAM;
  TKVPair* pair = nullptr;
  // First restarts at the newest pair and Next moves on from the cursor. Any other answer, such as
  // TKV_END or TKV_ERR_NOT_FOUND, is passed through with the outputs left untouched.
  const int32_t result = first ? set->First(&pair) : set->Next(&pair);
  return result == TKV_OK ? ReportPair(pair, key, type, size, buffer) : result;
}

// The pair must hold at least one byte with a NUL inside its size. A String stored through
// TKVSet_Put as the 3 bytes "abc" therefore answers TKV_ERR_FORMAT instead of handing out an
// unterminated pointer.
int32_t GetText(TKVSet* set, int32_t key, const char** text) {
  TKVPair* pair = nullptr;
  const int32_t result = set->FindTyped(key, TKVType_String, &pair);
  if (result != TKV_OK) return result;
  if (pair->size == 0 || std::memchr(pair->value, 0, pair->size) == nullptr) return TKV_ERR_FORMAT;
  *text = static_cast<const char*>(pair->value);
  return TKV_OK;
}

// On TKV_OK *n is always written. *texts is written only when the block holds at least one string,
// so an empty array leaves the caller's pointer as it was.
int32_t GetTexts(TKVSet* set, int32_t key, const char* const** texts, int32_t* n) {
  TKVPair* pair = nullptr;
  const int32_t result = set->FindTyped(key, TKVType_StringArray, &pair);
  if (result != TKV_OK) return result;
  uint32_t count = 0;
  // Rebinding here also serves blocks stored byte for byte through TKVSet_Put.
  const char* const* table = msgkit::BindStringTable(msgkit::ValueBytes(pair), pair->size, &count);
  // A block whose count, slots or strings do not fit its size binds to no table and answers
  // TKV_ERR_FORMAT with neither output written.
  if (table == nullptr) return TKV_ERR_FORMAT;
  *n = static_cast<int32_t>(count);
  if (count != 0) *texts = table;
  return TKV_OK;
}

// Find matches the key whatever the type. The caller already knows the key, so ReportPair writes
// it into a local that is dropped.
int32_t GetAny(TKVSet* set, int32_t key, int32_t* type, uint32_t* size, void* buffer) {
  const TKVPair* pair = set->Find(key);
  if (pair == nullptr) return TKV_ERR_NOT_FOUND;
  int32_t ignoredKey = 0;
  return ReportPair(pair, &ignoredKey, type, size, buffer);
}

int32_t GetNested(TKVSet* set, int32_t key, TKVSet* dst) {
  TKVPair* pair = nullptr;
  const int32_t result = set->FindTyped(key, TKVType_ByteArray, &pair);
  if (result != TKV_OK) return result;
  // String2KVSet takes a 32-bit length, so a larger pair size is clamped to INT32_MAX before
  // decoding.
  const int32_t length = pair->size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pair->size);
  // dst is replaced by the decoding, and its answer, including TKV_ERR_FORMAT, is what the caller
  // gets.
  return dst->String2KVSet(msgkit::ValueBytes(pair), length);
}

}  // namespace

extern "C" {

TKVSet* TKVSet_Malloc(void) {
  return msgkit::Create<TKVSet>();
}
void TKVSet_Free(TKVSet* set) {
  msgkit::Destroy(set);
}

int32_t TKVSet_Clear(TKVSet* set) {
  if (set == nullptr) return TKV_ERR_PARAM;
  set->Clear();
  return TKV_OK;
}

// Nothing happens when either pointer is null; there is no result code to report it.
void TKVSet_Copy(TKVSet* dst, TKVSet* src) {
  if (dst != nullptr && src != nullptr) dst->CopyFrom(*src);
}

int32_t TKVSet_Remove(TKVSet* set, int32_t key) {
  return set ? set->Remove(key) : TKV_ERR_PARAM;
}
// A null set counts as empty and answers 1.
int32_t TKVSet_isEmpty(const TKVSet* set) {
  return set == nullptr || set->IsEmpty() ? 1 : 0;
}
// length and count are fields the set keeps up to date, so these getters do no walking.
uint32_t TKVSet_GetLength(const TKVSet* set) {
  return set ? set->length : 0;
}
uint32_t TKVSet_GetNumElements(const TKVSet* set) {
  return set ? set->count : 0;
}
// This is the address of the head sentinel embedded in the set, not the first data pair. Callers
// start walking from its next.
TKVPair* TKVSet_GetHead(TKVSet* set) {
  return set ? &set->head : nullptr;
}

// Each scalar put passes only its fixed type code. The null-set check and the storing happen in
// PutNumber.
int32_t TKVSet_PutByte(TKVSet* set, int32_t key, uint8_t value) {
  return PutNumber(set, key, TKVType_Byte, value);
}
int32_t TKVSet_PutShort(TKVSet* set, int32_t key, int16_t value) {
  return PutNumber(set, key, TKVType_Short, value);
}
int32_t TKVSet_PutUShort(TKVSet* set, int32_t key, uint16_t value) {
  return PutNumber(set, key, TKVType_UShort, value);
}
int32_t TKVSet_PutInt(TKVSet* set, int32_t key, int32_t value) {
  return PutNumber(set, key, TKVType_Int, value);
}
int32_t TKVSet_PutUInt(TKVSet* set, int32_t key, uint32_t value) {
  return PutNumber(set, key, TKVType_UInt, value);
}
int32_t TKVSet_PutBool(TKVSet* set, int32_t key, int32_t value) {
  return PutNumber(set, key, TKVType_Bool, value);
}
int32_t TKVSet_PutFloat(TKVSet* set, int32_t key, float value) {
  return PutNumber(set, key, TKVType_Float, value);
}
int32_t TKVSet_PutError(TKVSet* set, int32_t key, int32_t value) {
  return PutNumber(set, key, TKVType_Error, value);
}
int32_t TKVSet_PutStatus(TKVSet* set, int32_t key, int32_t value) {
  return PutNumber(set, key, TKVType_Status, value);
}
int32_t TKVSet_PutSymbol(TKVSet* set, int32_t key, int32_t value) {
  return PutNumber(set, key, TKVType_Symbol, value);
}
int32_t TKVSet_PutTime(TKVSet* set, int32_t key, int32_t value) {
  return PutNumber(set, key, TKVType_Time, value);
}

// The stored size includes the terminating NUL, so "ab" becomes a 3-byte value. A length beyond
// UINT32_MAX, possible only with wider size_t, answers TKV_ERR_PARAM.
int32_t TKVSet_PutString(TKVSet* set, int32_t key, const char* text) {
  if (set == nullptr || text == nullptr) return TKV_ERR_PARAM;
  const size_t size = std::strlen(text) + 1;
  if (size > UINT32_MAX) return TKV_ERR_PARAM;
  return set->PutValue(key, TKVType_String, reinterpret_cast<const uint8_t*>(text),
                       static_cast<uint32_t>(size));
}

// Array puts forward items and count to PutItems, which checks its arguments and turns the count
// into a byte size.
int32_t TKVSet_PutByteArray(TKVSet* set, int32_t key, const uint8_t* items, int32_t n) {
  return PutItems(set, key, TKVType_ByteArray, items, n);
}
int32_t TKVSet_PutShortArray(TKVSet* set, int32_t key, const int16_t* items, int32_t n) {
  return PutItems(set, key, TKVType_ShortArray, items, n);
}
int32_t TKVSet_PutUShortArray(TKVSet* set, int32_t key, const uint16_t* items, int32_t n) {
  return PutItems(set, key, TKVType_UShortArray, items, n);
}
int32_t TKVSet_PutIntArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n) {
  return PutItems(set, key, TKVType_IntArray, items, n);
}
int32_t TKVSet_PutUIntArray(TKVSet* set, int32_t key, const uint32_t* items, int32_t n) {
  return PutItems(set, key, TKVType_UIntArray, items, n);
}
int32_t TKVSet_PutBoolArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n) {
  return PutItems(set, key, TKVType_BoolArray, items, n);
}
int32_t TKVSet_PutFloatArray(TKVSet* set, int32_t key, const float* items, int32_t n) {
  return PutItems(set, key, TKVType_FloatArray, items, n);
}
int32_t TKVSet_PutSymbolArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n) {
  return PutItems(set, key, TKVType_SymbolArray, items, n);
}
int32_t TKVSet_PutErrorArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n) {
  return PutItems(set, key, TKVType_ErrorArray, items, n);
}
int32_t TKVSet_PutStatusArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n) {
  return PutItems(set, key, TKVType_StatusArray, items, n);
}

int32_t TKVSet_PutStringArray(TKVSet* set, int32_t key, const char* const* texts, int32_t n) {
  // texts[0] is dereferenced even when n is 0, and a negative n is rejected before the cast to an
  // unsigned count.
  if (set == nullptr || texts == nullptr || texts[0] == nullptr || n < 0) return TKV_ERR_PARAM;
  return set->PutStrings(key, texts, static_cast<uint32_t>(n));
}

int32_t TKVSet_Put(TKVSet* set, int32_t key, int32_t type, uint32_t size, const void* value) {
  // value must be non-null even for size 0. Type and bytes are stored as given, which is why later
  // typed gets may answer TKV_ERR_FORMAT.
  if (set == nullptr || value == nullptr) return TKV_ERR_PARAM;
  return set->PutValue(key, type, static_cast<const uint8_t*>(value), size);
}

// Each scalar get passes the type it expects. GetNumber does the null checks, the type match and
// the size check against the output type.
int32_t TKVSet_GetByte(TKVSet* set, int32_t key, uint8_t* value) {
  return GetNumber(set, key, TKVType_Byte, value);
}
int32_t TKVSet_GetShort(TKVSet* set, int32_t key, int16_t* value) {
  return GetNumber(set, key, TKVType_Short, value);
}
int32_t TKVSet_GetUShort(TKVSet* set, int32_t key, uint16_t* value) {
  return GetNumber(set, key, TKVType_UShort, value);
}
int32_t TKVSet_GetInt(TKVSet* set, int32_t key, int32_t* value) {
  return GetNumber(set, key, TKVType_Int, value);
}
int32_t TKVSet_GetUInt(TKVSet* set, int32_t key, uint32_t* value) {
  return GetNumber(set, key, TKVType_UInt, value);
}
int32_t TKVSet_GetBool(TKVSet* set, int32_t key, int32_t* value) {
  return GetNumber(set, key, TKVType_Bool, value);
}
int32_t TKVSet_GetFloat(TKVSet* set, int32_t key, float* value) {
  return GetNumber(set, key, TKVType_Float, value);
}
int32_t TKVSet_GetError(TKVSet* set, int32_t key, int32_t* value) {
  return GetNumber(set, key, TKVType_Error, value);
}
int32_t TKVSet_GetStatus(TKVSet* set, int32_t key, int32_t* value) {
  return GetNumber(set, key, TKVType_Status, value);
}
int32_t TKVSet_GetSymbol(TKVSet* set, int32_t key, int32_t* value) {
  return GetNumber(set, key, TKVType_Symbol, value);
}
int32_t TKVSet_GetTime(TKVSet* set, int32_t key, int32_t* value) {
  return GetNumber(set, key, TKVType_Time, value);
}

int32_t TKVSet_GetString(TKVSet* set, int32_t key, const char** text) {
  // Both the set and the output pointer are required before the lookup runs.
  return set && text ? GetText(set, key, text) : TKV_ERR_PARAM;
}

// Array gets share GetItems, which hands out the set's own items and the count size divided by
// item width.
int32_t TKVSet_GetByteArray(TKVSet* set, int32_t key, const uint8_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_ByteArray, items, n);
}
int32_t TKVSet_GetShortArray(TKVSet* set, int32_t key, const int16_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_ShortArray, items, n);
}
int32_t TKVSet_GetUShortArray(TKVSet* set, int32_t key, const uint16_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_UShortArray, items, n);
}
int32_t TKVSet_GetIntArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_IntArray, items, n);
}
int32_t TKVSet_GetUIntArray(TKVSet* set, int32_t key, const uint32_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_UIntArray, items, n);
}
int32_t TKVSet_GetBoolArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_BoolArray, items, n);
}
int32_t TKVSet_GetFloatArray(TKVSet* set, int32_t key, const float** items, int32_t* n) {
  return GetItems(set, key, TKVType_FloatArray, items, n);
}
int32_t TKVSet_GetSymbolArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_SymbolArray, items, n);
}
int32_t TKVSet_GetErrorArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_ErrorArray, items, n);
}
int32_t TKVSet_GetStatusArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n) {
  return GetItems(set, key, TKVType_StatusArray, items, n);
}

int32_t TKVSet_GetStringArray(TKVSet* set, int32_t key, const char* const** texts, int32_t* n) {
  // All three pointers are required, even though *texts may end up unwritten for an empty array.
  return set && texts && n ? GetTexts(set, key, texts, n) : TKV_ERR_PARAM;
}

int32_t TKVSet_Get(TKVSet* set, int32_t key, int32_t* type, uint32_t* size, void* buffer) {
  // buffer is required even when the pair found turns out to be empty.
  return set && type && size && buffer ? GetAny(set, key, type, size, buffer) : TKV_ERR_PARAM;
}

// The *2 forms pass no buffer and do not ask for one. The *1 forms below demand one and copy each
// pair's value into it.
int32_t TKVSet_GetFirstKey2(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size) {
  return Step(set, true, key, type, size, nullptr, false);
}
int32_t TKVSet_GetNextKey2(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size) {
  return Step(set, false, key, type, size, nullptr, false);
}
int32_t TKVSet_GetFirstKey1(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size,
                            void* buffer) {
  return Step(set, true, key, type, size, buffer, true);
}
int32_t TKVSet_GetNextKey1(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size, void* buffer) {
  return Step(set, false, key, type, size, buffer, true);
}

int32_t TKVSet_KVSet2String(TKVSet* set, uint8_t* buffer, int32_t capacity) {
  // The encoder's answer is returned as is: bytes written, or 0 when the set cannot be encoded
  // within capacity.
  return set && buffer ? set->KVSet2String(buffer, capacity) : TKV_ERR_PARAM;
}

int32_t TKVSet_String2KVSet(TKVSet* set, const uint8_t* input, int32_t length) {
  // The decoder replaces the set's content and reads input for at most length bytes.
  return set && input ? set->String2KVSet(input, length) : TKV_ERR_PARAM;
}

void TKVSet_printLog(TKVSet* set, char* text) {
  // Dump writes without a capacity, so the caller's text must already be large enough.
  if (set != nullptr && text != nullptr) set->Dump(text);
}

int32_t TKVSet_PutKVSet(TKVSet* set, int32_t key, TKVSet* other) {
  // PutNested encodes other and stores the bytes under key. The answer comes from that put, or
  // TKV_ERR_FORMAT when other cannot be encoded.
  return set && other ? set->PutNested(key, *other) : TKV_ERR_PARAM;
}

int32_t TKVSet_GetKVSet(TKVSet* set, int32_t key, TKVSet* dst) {
  // dst may be any set; its old content is replaced only once a ByteArray pair is found under key.
  return set && dst ? GetNested(set, key, dst) : TKV_ERR_PARAM;
}

}  // extern "C"
