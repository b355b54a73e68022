// The in-memory key-value set: puts, gets, iteration, removal, copying and
// the counters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// On an empty set all four iteration calls answer TKV_ERR_NOT_FOUND, not TKV_END.
TEST(TKVSetModel, NewSetIsEmptyAndIterationFindsNothing) {
  SetPtr set = NewSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
  EXPECT_EQ(TKVSet_GetLength(set.get()), 4u);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 0u);
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  uint8_t buffer[8];
  EXPECT_EQ(TKVSet_GetFirstKey2(set.get(), &key, &type, &size), TKV_ERR_NOT_FOUND);
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_ERR_NOT_FOUND);
  EXPECT_EQ(TKVSet_GetFirstKey1(set.get(), &key, &type, &size, buffer), TKV_ERR_NOT_FOUND);
  EXPECT_EQ(TKVSet_GetNextKey1(set.get(), &key, &type, &size, buffer), TKV_ERR_NOT_FOUND);
}

// Pairs() and Keys() depend on this layout: the head's next is the first pair, and the walk stops
// at the tail, whose next points to itself.
TEST(TKVSetModel, HeadAndTailSentinelsAsCallersSeeThem) {
  SetPtr set = NewSet();
  const TKVPair* head = TKVSet_GetHead(set.get());
  EXPECT_EQ(head->key, 0);
  EXPECT_EQ(head->type, TKVType_None);
  EXPECT_EQ(head->size, 0u);
  EXPECT_EQ(head->value, nullptr);
  const TKVPair* tail = head->next;
  EXPECT_EQ(tail->next, tail);  // the walk ends at the pair that points to itself
  EXPECT_EQ(tail->type, TKVType_None);
  EXPECT_EQ(tail->value, nullptr);

  // The head object stays the same across a put, and the new pair is linked in between the head
  // and the tail.
  ASSERT_EQ(TKVSet_PutInt(set.get(), 7, 70), TKV_OK);
  EXPECT_EQ(head->next->key, 7);
  EXPECT_EQ(head->next->next, tail);
}

// One scalar put, the type and size it stores, and the get that reads it back.
struct ScalarCase {
  const char* name;
  // Returns the put's status code, so the test can check it is TKV_OK.
  std::function<int32_t(TKVSet*, int32_t)> put;
  int32_t type;
  uint32_t size;
  Bytes hostBytes;  // the value as stored, host order
  // Reads the value back with the typed getter, checks it inside the lambda and returns the
  // getter's status.
  std::function<int32_t(TKVSet*, int32_t)> getAndCheck;
};

// Copies a value's bytes in host order. The in-memory pair holds this form, unlike the big-endian
// wire form.
template <typename T>
Bytes HostBytes(T value) {
  Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

// Bool is stored as a 4-byte int, and String takes 6 bytes because its NUL is stored with it.
std::vector<ScalarCase> ScalarCases() {
  return {
      {"Byte", [](TKVSet* s, int32_t k) { return TKVSet_PutByte(s, k, 0xA5); }, TKVType_Byte, 1,
       HostBytes<uint8_t>(0xA5),
       [](TKVSet* s, int32_t k) {
         uint8_t v = 0;
         int32_t r = TKVSet_GetByte(s, k, &v);
         EXPECT_EQ(v, 0xA5);
         return r;
       }},
      {"Short", [](TKVSet* s, int32_t k) { return TKVSet_PutShort(s, k, -2); }, TKVType_Short, 2,
       HostBytes<int16_t>(-2),
       [](TKVSet* s, int32_t k) {
         int16_t v = 0;
         int32_t r = TKVSet_GetShort(s, k, &v);
         EXPECT_EQ(v, -2);
         return r;
       }},
      {"UShort", [](TKVSet* s, int32_t k) { return TKVSet_PutUShort(s, k, 0xBEEF); },
       TKVType_UShort, 2, HostBytes<uint16_t>(0xBEEF),
       [](TKVSet* s, int32_t k) {
         uint16_t v = 0;
         int32_t r = TKVSet_GetUShort(s, k, &v);
         EXPECT_EQ(v, 0xBEEF);
         return r;
       }},
      {"Int", [](TKVSet* s, int32_t k) { return TKVSet_PutInt(s, k, -123456); }, TKVType_Int, 4,
       HostBytes<int32_t>(-123456),
       [](TKVSet* s, int32_t k) {
         int32_t v = 0;
         int32_t r = TKVSet_GetInt(s, k, &v);
         EXPECT_EQ(v, -123456);
         return r;
       }},
      {"UInt", [](TKVSet* s, int32_t k) { return TKVSet_PutUInt(s, k, 0xFEDCBA98u); }, TKVType_UInt,
       4, HostBytes<uint32_t>(0xFEDCBA98u),
       [](TKVSet* s, int32_t k) {
         uint32_t v = 0;
         int32_t r = TKVSet_GetUInt(s, k, &v);
         EXPECT_EQ(v, 0xFEDCBA98u);
         return r;
       }},
      {"Bool", [](TKVSet* s, int32_t k) { return TKVSet_PutBool(s, k, 1); }, TKVType_Bool, 4,
       HostBytes<int32_t>(1),
       [](TKVSet* s, int32_t k) {
         int32_t v = 0;
         int32_t r = TKVSet_GetBool(s, k, &v);
         EXPECT_EQ(v, 1);
         return r;
       }},
      {"Float", [](TKVSet* s, int32_t k) { return TKVSet_PutFloat(s, k, -0.75f); }, TKVType_Float,
       4, HostBytes<float>(-0.75f),
       [](TKVSet* s, int32_t k) {
         float v = 0;
         int32_t r = TKVSet_GetFloat(s, k, &v);
         EXPECT_EQ(v, -0.75f);
         return r;
       }},
      {"Error", [](TKVSet* s, int32_t k) { return TKVSet_PutError(s, k, 404); }, TKVType_Error, 4,
       HostBytes<int32_t>(404),
       [](TKVSet* s, int32_t k) {
         int32_t v = 0;
         int32_t r = TKVSet_GetError(s, k, &v);
         EXPECT_EQ(v, 404);
         return r;
       }},
      {"Status", [](TKVSet* s, int32_t k) { return TKVSet_PutStatus(s, k, 3); }, TKVType_Status, 4,
       HostBytes<int32_t>(3),
       [](TKVSet* s, int32_t k) {
         int32_t v = 0;
         int32_t r = TKVSet_GetStatus(s, k, &v);
         EXPECT_EQ(v, 3);
         return r;
       }},
      {"Symbol", [](TKVSet* s, int32_t k) { return TKVSet_PutSymbol(s, k, 0x41424344); },
       TKVType_Symbol, 4, HostBytes<int32_t>(0x41424344),
       [](TKVSet* s, int32_t k) {
         int32_t v = 0;
         int32_t r = TKVSet_GetSymbol(s, k, &v);
         EXPECT_EQ(v, 0x41424344);
         return r;
       }},
      {"Time", [](TKVSet* s, int32_t k) { return TKVSet_PutTime(s, k, 1700000000); }, TKVType_Time,
       4, HostBytes<int32_t>(1700000000),
       [](TKVSet* s, int32_t k) {
         int32_t v = 0;
         int32_t r = TKVSet_GetTime(s, k, &v);
         EXPECT_EQ(v, 1700000000);
         return r;
       }},
      {"String", [](TKVSet* s, int32_t k) { return TKVSet_PutString(s, k, "hello"); },
       TKVType_String, 6, Bytes{'h', 'e', 'l', 'l', 'o', 0},
       [](TKVSet* s, int32_t k) {
         const char* v = nullptr;
         int32_t r = TKVSet_GetString(s, k, &v);
         EXPECT_STREQ(v, "hello");
         return r;
       }},
  };
}

TEST(TKVSetModel, EveryScalarPutStoresItsTypeSizeAndBytes) {
  for (const ScalarCase& c : ScalarCases()) {
    SCOPED_TRACE(c.name);
    SetPtr set = NewSet();
    ASSERT_EQ(c.put(set.get(), 0x100), TKV_OK);
    const TKVPair* pair = TKVSet_GetHead(set.get())->next;
    EXPECT_EQ(pair->key, 0x100);
    EXPECT_EQ(pair->type, c.type);
    EXPECT_EQ(pair->size, c.size);
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(pair->value),
                    static_cast<const uint8_t*>(pair->value) + pair->size),
              c.hostBytes);
    // Each pair adds a 12-byte record head plus its size to the length; for an Int that is 4 + 12
    // + 4 = 20.
    EXPECT_EQ(TKVSet_GetLength(set.get()), 4u + 12u + c.size);
    EXPECT_EQ(TKVSet_GetNumElements(set.get()), 1u);
    EXPECT_EQ(c.getAndCheck(set.get(), 0x100), TKV_OK);

    int32_t type = 0;
    uint32_t size = 0;
    Bytes copy(c.size);
    // TKVSet_Get copies the raw value bytes into the caller's buffer, which is sized exactly
    // c.size here.
    EXPECT_EQ(TKVSet_Get(set.get(), 0x100, &type, &size, copy.data()), TKV_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(copy, c.hostBytes);
  }
}

// An Int is refused by the UInt getter even though both take 4 bytes: the stored type must match
// exactly. A missing key gives TKV_ERR_NOT_FOUND instead.
TEST(TKVSetModel, GetsNeverConvertBetweenTypes) {
  SetPtr set = NewSet();
  ASSERT_EQ(TKVSet_PutInt(set.get(), 1, 5), TKV_OK);
  uint32_t asUInt = 99;
  EXPECT_EQ(TKVSet_GetUInt(set.get(), 1, &asUInt), TKV_ERR_TYPE);
  EXPECT_EQ(asUInt, 99u);  // outputs are written only on success
  int16_t asShort = 7;
  EXPECT_EQ(TKVSet_GetShort(set.get(), 1, &asShort), TKV_ERR_TYPE);
  EXPECT_EQ(asShort, 7);
  const char* text = "untouched";
  EXPECT_EQ(TKVSet_GetString(set.get(), 1, &text), TKV_ERR_TYPE);
  EXPECT_STREQ(text, "untouched");
  const int32_t* items = nullptr;
  int32_t n = -1;
  EXPECT_EQ(TKVSet_GetIntArray(set.get(), 1, &items, &n), TKV_ERR_TYPE);
  EXPECT_EQ(n, -1);
  int32_t missing = 42;
  EXPECT_EQ(TKVSet_GetInt(set.get(), 2, &missing), TKV_ERR_NOT_FOUND);
  EXPECT_EQ(missing, 42);
}

template <typename T, typename Put, typename Get>
void CheckArrayRoundTrip(Put put, Get get, int32_t type, const std::vector<T>& items) {
  SetPtr set = NewSet();
  ASSERT_EQ(put(set.get(), 9, items.data(), static_cast<int32_t>(items.size())), TKV_OK);
  const TKVPair* pair = TKVSet_GetHead(set.get())->next;
  EXPECT_EQ(pair->type, type);
  EXPECT_EQ(pair->size, items.size() * sizeof(T));
  const T* out = nullptr;
  int32_t n = -1;
  ASSERT_EQ(get(set.get(), 9, &out, &n), TKV_OK);
  ASSERT_EQ(n, static_cast<int32_t>(items.size()));
  EXPECT_EQ(std::vector<T>(out, out + n), items);
  EXPECT_EQ(static_cast<const void*>(out), pair->value);  // the set's own items, not a copy
}

TEST(TKVSetModel, EveryArrayPutStoresItemsAndGetHandsOutTheSetsOwn) {
  CheckArrayRoundTrip<uint8_t>(TKVSet_PutByteArray, TKVSet_GetByteArray, TKVType_ByteArray,
                               {0, 1, 0xFF, 0x80});
  CheckArrayRoundTrip<int16_t>(TKVSet_PutShortArray, TKVSet_GetShortArray, TKVType_ShortArray,
                               {-1, 0, 32767, -32768});
  CheckArrayRoundTrip<uint16_t>(TKVSet_PutUShortArray, TKVSet_GetUShortArray, TKVType_UShortArray,
                                {0, 1, 0xFFFF});
  CheckArrayRoundTrip<int32_t>(TKVSet_PutIntArray, TKVSet_GetIntArray, TKVType_IntArray,
                               {INT32_MIN, -1, 0, INT32_MAX});
  CheckArrayRoundTrip<uint32_t>(TKVSet_PutUIntArray, TKVSet_GetUIntArray, TKVType_UIntArray,
                                {0u, 0xFFFFFFFFu, 0x01020304u});
  CheckArrayRoundTrip<int32_t>(TKVSet_PutBoolArray, TKVSet_GetBoolArray, TKVType_BoolArray,
                               {0, 1, 1});
  CheckArrayRoundTrip<float>(TKVSet_PutFloatArray, TKVSet_GetFloatArray, TKVType_FloatArray,
                             {1.0f, -2.5f, 0.0f});
  CheckArrayRoundTrip<int32_t>(TKVSet_PutSymbolArray, TKVSet_GetSymbolArray, TKVType_SymbolArray,
                               {0x41, 0x42});
  CheckArrayRoundTrip<int32_t>(TKVSet_PutErrorArray, TKVSet_GetErrorArray, TKVType_ErrorArray,
                               {500, 501});
  CheckArrayRoundTrip<int32_t>(TKVSet_PutStatusArray, TKVSet_GetStatusArray, TKVType_StatusArray,
                               {7});
}

// A zero-count put stores no value at all, so the length is just 4 + 12 = 16. The getter then
// answers with a null pointer and n = 0.
TEST(TKVSetModel, EmptyByteArrayHasNoValue) {
  SetPtr set = NewSet();
  const uint8_t none[1] = {0};
  ASSERT_EQ(TKVSet_PutByteArray(set.get(), 3, none, 0), TKV_OK);
  const TKVPair* pair = TKVSet_GetHead(set.get())->next;
  EXPECT_EQ(pair->size, 0u);
  EXPECT_EQ(pair->value, nullptr);
  EXPECT_EQ(TKVSet_GetLength(set.get()), 16u);
  const uint8_t* items = none;
  int32_t n = -1;
  ASSERT_EQ(TKVSet_GetByteArray(set.get(), 3, &items, &n), TKV_OK);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(n, 0);
}

// Even the empty string stores its NUL, so its size is 1.
TEST(TKVSetModel, EmptyStringHasSizeOne) {
  SetPtr set = NewSet();
  ASSERT_EQ(TKVSet_PutString(set.get(), 1, ""), TKV_OK);
  EXPECT_EQ(TKVSet_GetHead(set.get())->next->size, 1u);
  const char* text = nullptr;
  ASSERT_EQ(TKVSet_GetString(set.get(), 1, &text), TKV_OK);
  EXPECT_STREQ(text, "");
}

// A negative count, a null items pointer, or a null string pointer among the items is refused with
// TKV_ERR_PARAM. The set stays empty at length 4.
TEST(TKVSetModel, NegativeCountsAndNullItemsAreRefused) {
  SetPtr set = NewSet();
  const int32_t items[2] = {1, 2};
  EXPECT_EQ(TKVSet_PutIntArray(set.get(), 1, items, -1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutIntArray(set.get(), 1, nullptr, 0), TKV_ERR_PARAM);
  const char* texts[2] = {"a", "b"};
  EXPECT_EQ(TKVSet_PutStringArray(set.get(), 1, texts, -1), TKV_ERR_PARAM);
  const char* firstNull[1] = {nullptr};
  EXPECT_EQ(TKVSet_PutStringArray(set.get(), 1, firstNull, 0), TKV_ERR_PARAM);  // even for n = 0
  const char* laterNull[2] = {"a", nullptr};
  EXPECT_EQ(TKVSet_PutStringArray(set.get(), 1, laterNull, 2), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
  EXPECT_EQ(TKVSet_GetLength(set.get()), 4u);
}

// Iteration walks from the head, so the newest key, 3, comes first. Once at the end, every further
// call answers TKV_END again without writing its outputs.
TEST(TKVSetModel, IterationRunsNewestFirstAndStaysAtEnd) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 10);
  TKVSet_PutString(set.get(), 2, "xy");
  TKVSet_PutShort(set.get(), 3, 30);
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  ASSERT_EQ(TKVSet_GetFirstKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(type, TKVType_Short);
  EXPECT_EQ(size, 2u);
  ASSERT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(key, 2);
  EXPECT_EQ(type, TKVType_String);
  EXPECT_EQ(size, 3u);
  ASSERT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_END);
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_END);
  EXPECT_EQ(key, 1);  // outputs untouched at the end
}

// The Key1 variants also copy each value into the buffer, which must hold the largest value; here
// that is 4 bytes.
TEST(TKVSetModel, IterationWithBufferCopiesEachValue) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 0x01020304);
  TKVSet_PutString(set.get(), 2, "xy");
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  uint8_t buffer[16] = {};
  ASSERT_EQ(TKVSet_GetFirstKey1(set.get(), &key, &type, &size, buffer), TKV_OK);
  EXPECT_EQ(key, 2);
  EXPECT_EQ(Bytes(buffer, buffer + size), (Bytes{'x', 'y', 0}));
  ASSERT_EQ(TKVSet_GetNextKey1(set.get(), &key, &type, &size, buffer), TKV_OK);
  EXPECT_EQ(key, 1);
  int32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(TKVSet_GetNextKey1(set.get(), &key, &type, &size, buffer), TKV_END);
}

// A typed get that finds its key leaves the cursor on that pair, so the next step goes on after
// it. A miss leaves the cursor at the end.
TEST(TKVSetModel, LookupsMoveTheIterationCursor) {
  SetPtr set = NewSet();
  for (int32_t key = 1; key <= 4; ++key) TKVSet_PutInt(set.get(), key, key);  // list: 4 3 2 1
  int32_t key = 0, type = 0, value = 0;
  uint32_t size = 0;
  ASSERT_EQ(TKVSet_GetFirstKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(key, 4);
  ASSERT_EQ(TKVSet_GetInt(set.get(), 2, &value), TKV_OK);  // found: continue after 2
  ASSERT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(key, 1);

  ASSERT_EQ(TKVSet_GetFirstKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(TKVSet_GetInt(set.get(), 99, &value), TKV_ERR_NOT_FOUND);  // miss: iteration ends
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_END);
}

TEST(TKVSetModel, RemovingThePairUnderTheCursorContinuesWithTheNextOne) {
  SetPtr set = NewSet();
  for (int32_t key = 1; key <= 3; ++key) TKVSet_PutInt(set.get(), key, key);  // list: 3 2 1
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  ASSERT_EQ(TKVSet_GetFirstKey2(set.get(), &key, &type, &size), TKV_OK);
  ASSERT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_OK);
  ASSERT_EQ(key, 2);
  // Removing the pair under the cursor does not break the walk: the next call goes on with the
  // pair that followed it.
  ASSERT_EQ(TKVSet_Remove(set.get(), 2), TKV_OK);
  ASSERT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_OK);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_END);

  // Replacing the pair under the cursor is just as safe.
  ASSERT_EQ(TKVSet_GetFirstKey2(set.get(), &key, &type, &size), TKV_OK);
  ASSERT_EQ(key, 3);
  ASSERT_EQ(TKVSet_PutString(set.get(), 3, "new"), TKV_REPLACED);
  ASSERT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_OK);
  // Replacing puts a new pair at the front and moves the cursor back to the head, so the next step
  // lands on the new pair.
  EXPECT_EQ(key, 3);  // the cursor stepped back to the head, the new pair stands first
  EXPECT_EQ(type, TKVType_String);
}

// Replacing key 8 moves it to the front with its new type and keeps the count at 3. Int and Float
// are both 4 bytes, so the length is 4 + 3 * 16 = 52.
TEST(TKVSetModel, PuttingAKeyAgainReplacesWhateverTypeItHad) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 5, 1);
  ASSERT_EQ(TKVSet_PutString(set.get(), 8, "first"), TKV_OK);
  ASSERT_EQ(TKVSet_PutInt(set.get(), 7, 2), TKV_OK);
  EXPECT_EQ(TKVSet_PutFloat(set.get(), 8, 2.0f), TKV_REPLACED);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 3u);
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{8, 7, 5}));
  EXPECT_EQ(TKVSet_GetLength(set.get()), 4u + 3u * 16u);
  float value = 0;
  EXPECT_EQ(TKVSet_GetFloat(set.get(), 8, &value), TKV_OK);
  EXPECT_EQ(value, 2.0f);
}

// Removal takes away exactly what the put added to the length and count. A missing key gives
// TKV_ERR_NO_KEY, not the getters' TKV_ERR_NOT_FOUND.
TEST(TKVSetModel, RemoveRestoresCountersAndReportsMissingKeys) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 1);
  const uint32_t length = TKVSet_GetLength(set.get());
  ASSERT_EQ(TKVSet_PutString(set.get(), 2, "abcdef"), TKV_OK);
  ASSERT_EQ(TKVSet_Remove(set.get(), 2), TKV_OK);
  EXPECT_EQ(TKVSet_GetLength(set.get()), length);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 1u);
  EXPECT_EQ(TKVSet_Remove(set.get(), 2), TKV_ERR_NO_KEY);
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{1}));
}

// Key 0 matches the head's key, but lookup and removal skip the head, so key 0 behaves like any
// other key.
TEST(TKVSetModel, KeyZeroIsAnOrdinaryKey) {
  SetPtr set = NewSet();
  int32_t value = 0;
  EXPECT_EQ(TKVSet_GetInt(set.get(), 0, &value),
            TKV_ERR_NOT_FOUND);  // the head sentinel never matches
  EXPECT_EQ(TKVSet_Remove(set.get(), 0), TKV_ERR_NO_KEY);
  ASSERT_EQ(TKVSet_PutInt(set.get(), 0, 17), TKV_OK);
  ASSERT_EQ(TKVSet_GetInt(set.get(), 0, &value), TKV_OK);
  EXPECT_EQ(value, 17);
  EXPECT_EQ(TKVSet_Remove(set.get(), 0), TKV_OK);
}

// After a clear the cursor behaves as on a new set: the next step answers TKV_ERR_NOT_FOUND.
TEST(TKVSetModel, ClearEmptiesAndResetsCounters) {
  SetPtr set = NewSet();
  TKVSet_PutString(set.get(), 1, "abc");
  TKVSet_PutInt(set.get(), 2, 3);
  EXPECT_EQ(TKVSet_Clear(set.get()), TKV_OK);
  EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
  EXPECT_EQ(TKVSet_GetLength(set.get()), 4u);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 0u);
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_ERR_NOT_FOUND);
}

// The copy replaces the target's pairs and walks the source from the front, putting each pair in
// front of the last. So 1 2 3 becomes 3 2 1, and copying back restores 1 2 3.
TEST(TKVSetModel, CopyReversesTheOrderAndCopyingBackRestoresIt) {
  SetPtr source = NewSet();
  TKVSet_PutInt(source.get(), 3, 30);  // list after the puts: 1 2 3
  TKVSet_PutString(source.get(), 2, "two");
  const char* texts[2] = {"x", "yz"};
  TKVSet_PutStringArray(source.get(), 1, texts, 2);
  SetPtr copy = NewSet();
  TKVSet_PutInt(copy.get(), 99, 0);  // replaced by the copy
  TKVSet_Copy(copy.get(), source.get());
  EXPECT_EQ(Keys(copy.get()), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(TKVSet_GetLength(copy.get()), TKVSet_GetLength(source.get()));
  EXPECT_EQ(TKVSet_GetNumElements(copy.get()), 3u);
  // The source's cursor ends on its tail.
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  EXPECT_EQ(TKVSet_GetNextKey2(source.get(), &key, &type, &size), TKV_END);

  // The copies are independent of the source.
  TKVSet_Remove(source.get(), 2);
  // The string is still in the copy after its key was removed from the source, so copied values do
  // not share storage with the source.
  const char* text = nullptr;
  ASSERT_EQ(TKVSet_GetString(copy.get(), 2, &text), TKV_OK);
  EXPECT_STREQ(text, "two");

  SetPtr back = NewSet();
  TKVSet_Copy(back.get(), copy.get());
  EXPECT_EQ(Keys(back.get()), (std::vector<int32_t>{1, 2, 3}));
}

// Copying a set onto itself keeps both pairs but reverses their order, from 2 1 to 1 2. The length
// still matches the pairs actually held.
TEST(TKVSetModel, CopyOntoItselfKeepsEveryPair) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 10);
  TKVSet_PutString(set.get(), 2, "b");
  TKVSet_Copy(set.get(), set.get());
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(TKVSet_GetLength(set.get()), ExpectedLength(set.get()));
  const char* text = nullptr;
  ASSERT_EQ(TKVSet_GetString(set.get(), 2, &text), TKV_OK);
  EXPECT_STREQ(text, "b");
}

// The count wraps with its 8-bit width: 256 pairs give 0. isEmpty still answers 0, so it does not
// depend on the count.
TEST(TKVSetModel, CountersWrapAroundLikeTheirFieldWidths) {
  SetPtr set = NewSet();
  for (int32_t key = 0; key < 256; ++key) ASSERT_EQ(TKVSet_PutByte(set.get(), key, 1), TKV_OK);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 0u);
  EXPECT_EQ(TKVSet_isEmpty(set.get()), 0);
  EXPECT_EQ(TKVSet_GetLength(set.get()), (4u + 256u * 13u) % 65536u);

  SetPtr big = NewSet();
  const std::vector<uint8_t> block(20000, 0x5A);
  for (int32_t key = 0; key < 5; ++key) {
    ASSERT_EQ(TKVSet_PutByteArray(big.get(), key, block.data(), static_cast<int32_t>(block.size())),
              TKV_OK);
  }
  // 4 + 5 * 20012 = 100064 wraps to 34528. After one removal, 80052 wraps to 14516, so subtraction
  // stays consistent across the wrap.
  EXPECT_EQ(TKVSet_GetLength(big.get()), (4u + 5u * 20012u) % 65536u);
  ASSERT_EQ(TKVSet_Remove(big.get(), 0), TKV_OK);  // and back down across the wrap
  EXPECT_EQ(TKVSet_GetLength(big.get()), (4u + 4u * 20012u) % 65536u);
}

// TKVSet_Put accepts the type code 30, which no typed put uses, and TKVSet_Get returns its bytes
// unchanged.
TEST(TKVSetModel, GenericPutStoresAnyTypeUnchecked) {
  SetPtr set = NewSet();
  const uint8_t bytes[3] = {1, 2, 3};
  ASSERT_EQ(TKVSet_Put(set.get(), 4, 30, 3, bytes), TKV_OK);
  int32_t type = 0;
  uint32_t size = 0;
  uint8_t out[3] = {};
  ASSERT_EQ(TKVSet_Get(set.get(), 4, &type, &size, out), TKV_OK);
  EXPECT_EQ(type, 30);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(Bytes(out, out + 3), Bytes(bytes, bytes + 3));
}

// The typed getters check the stored size and, for strings, that a NUL is there. They answer
// TKV_ERR_FORMAT and leave their output as it was.
TEST(TKVSetModel, TypedGetsRefuseValuesThatDoNotFitTheirType) {
  SetPtr set = NewSet();
  const uint8_t two[2] = {1, 2};
  ASSERT_EQ(TKVSet_Put(set.get(), 1, TKVType_Int, 2, two), TKV_OK);  // an Int of 2 bytes
  int32_t value = 77;
  EXPECT_EQ(TKVSet_GetInt(set.get(), 1, &value), TKV_ERR_FORMAT);
  EXPECT_EQ(value, 77);
  const char noNul[3] = {'a', 'b', 'c'};
  ASSERT_EQ(TKVSet_Put(set.get(), 2, TKVType_String, 3, noNul), TKV_OK);
  const char* text = nullptr;
  EXPECT_EQ(TKVSet_GetString(set.get(), 2, &text), TKV_ERR_FORMAT);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
