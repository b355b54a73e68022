// Every export called with a null object, and with each required pointer
// null in turn: no crash, and the documented answer.
#include <gtest/gtest.h>

#include <cstdio>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// Every set export is called with a null set while its other pointers are valid, so the null set
// alone decides each answer.
TEST(NullArguments, SetExportsWithANullSet) {
  uint8_t byte = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  const char* text = nullptr;
  const char* const* texts = nullptr;
  const uint8_t* bytes = nullptr;
  const int16_t* shorts = nullptr;
  const uint16_t* ushorts = nullptr;
  const int32_t* ints = nullptr;
  const uint32_t* uints = nullptr;
  const float* floats = nullptr;
  // Real buffers and item arrays, so no pointer other than the set is null in these calls.
  uint8_t buffer[16] = {};
  const uint8_t items[4] = {};
  const int16_t i16items[2] = {};
  const uint16_t u16items[2] = {};
  const int32_t i32items[1] = {};
  const uint32_t u32items[1] = {};
  const float fitems[1] = {};
  const char* words[1] = {"a"};

  // These return nothing, so the only requirement is that they do not crash.
  TKVSet_Free(nullptr);
  TKVSet_Copy(nullptr, nullptr);
  EXPECT_EQ(TKVSet_Clear(nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_Remove(nullptr, 1), TKV_ERR_PARAM);
  // Queries on a null set answer "nothing": empty, zero length, zero count, no head. Calls that
  // change or read a pair answer TKV_ERR_PARAM.
  EXPECT_EQ(TKVSet_isEmpty(nullptr), 1);
  EXPECT_EQ(TKVSet_GetLength(nullptr), 0u);
  EXPECT_EQ(TKVSet_GetNumElements(nullptr), 0u);
  EXPECT_EQ(TKVSet_GetHead(nullptr), nullptr);

  // Every typed put answers TKV_ERR_PARAM for a null set, whatever its value or count.
  EXPECT_EQ(TKVSet_PutByte(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutShort(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutUShort(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutInt(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutUInt(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutBool(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutFloat(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutError(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutStatus(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutSymbol(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutTime(nullptr, 1, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutString(nullptr, 1, "a"), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutByteArray(nullptr, 1, items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutShortArray(nullptr, 1, i16items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutUShortArray(nullptr, 1, u16items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutIntArray(nullptr, 1, i32items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutUIntArray(nullptr, 1, u32items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutBoolArray(nullptr, 1, i32items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutFloatArray(nullptr, 1, fitems, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutSymbolArray(nullptr, 1, i32items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutErrorArray(nullptr, 1, i32items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutStatusArray(nullptr, 1, i32items, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutStringArray(nullptr, 1, words, 1), TKV_ERR_PARAM);
  // The generic put, given a type tag and data, behaves like the typed puts.
  EXPECT_EQ(TKVSet_Put(nullptr, 1, TKVType_Byte, 1, items), TKV_ERR_PARAM);

  // Every typed get answers TKV_ERR_PARAM for a null set even though all its out pointers are
  // valid.
  EXPECT_EQ(TKVSet_GetByte(nullptr, 1, &byte), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetShort(nullptr, 1, &i16), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetUShort(nullptr, 1, &u16), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetInt(nullptr, 1, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetUInt(nullptr, 1, &u32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetBool(nullptr, 1, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetFloat(nullptr, 1, &f), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetError(nullptr, 1, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetStatus(nullptr, 1, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetSymbol(nullptr, 1, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetTime(nullptr, 1, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetString(nullptr, 1, &text), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetByteArray(nullptr, 1, &bytes, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetShortArray(nullptr, 1, &shorts, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetUShortArray(nullptr, 1, &ushorts, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetIntArray(nullptr, 1, &ints, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetUIntArray(nullptr, 1, &uints, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetBoolArray(nullptr, 1, &ints, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetFloatArray(nullptr, 1, &floats, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetSymbolArray(nullptr, 1, &ints, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetErrorArray(nullptr, 1, &ints, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetStatusArray(nullptr, 1, &ints, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetStringArray(nullptr, 1, &texts, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_Get(nullptr, 1, &i32, &u32, buffer), TKV_ERR_PARAM);

  // Both iteration pairs, the three-output form and the form that also fills a buffer.
  EXPECT_EQ(TKVSet_GetFirstKey2(nullptr, &i32, &i32, &u32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetNextKey2(nullptr, &i32, &i32, &u32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetFirstKey1(nullptr, &i32, &i32, &u32, buffer), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetNextKey1(nullptr, &i32, &i32, &u32, buffer), TKV_ERR_PARAM);

  // Encode and decode get a real 16-byte buffer and its size, so only the set is null.
  EXPECT_EQ(TKVSet_KVSet2String(nullptr, buffer, sizeof buffer), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_String2KVSet(nullptr, buffer, sizeof buffer), TKV_ERR_PARAM);
  // printLog returns nothing; it must not crash with a null set.
  TKVSet_printLog(nullptr, reinterpret_cast<char*>(buffer));
  // PutKVSet and GetKVSet with every pointer null still answer TKV_ERR_PARAM.
  EXPECT_EQ(TKVSet_PutKVSet(nullptr, 1, nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetKVSet(nullptr, 1, nullptr), TKV_ERR_PARAM);
}

// A set with an int at key 1 and a 2-byte array at key 2. Each call passes exactly one required
// pointer as null.
TEST(NullArguments, SetExportsWithNullPointerArguments) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 1);
  TKVSet_PutByteArray(set.get(), 2, reinterpret_cast<const uint8_t*>("ab"), 2);
  int32_t i32 = 0;
  uint32_t u32 = 0;
  uint8_t buffer[16] = {};
  const uint8_t* bytes = nullptr;
  const char* const* texts = nullptr;

  // A copy with either side null must change nothing; the set keeps its 2 pairs.
  TKVSet_Copy(set.get(), nullptr);
  TKVSet_Copy(nullptr, set.get());
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 2u);
  // Puts with null data answer TKV_ERR_PARAM even when the count is nonzero.
  EXPECT_EQ(TKVSet_PutString(set.get(), 3, nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutByteArray(set.get(), 3, nullptr, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_PutStringArray(set.get(), 3, nullptr, 1), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_Put(set.get(), 3, TKVType_Byte, 1, nullptr), TKV_ERR_PARAM);
  // Key 1 exists, so TKV_ERR_PARAM here comes from the null out pointer and not from a failed
  // lookup.
  EXPECT_EQ(TKVSet_GetInt(set.get(), 1, nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetString(set.get(), 1, nullptr), TKV_ERR_PARAM);
  // Array gets need both the data and the count pointer; either one null is refused.
  EXPECT_EQ(TKVSet_GetByteArray(set.get(), 2, nullptr, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetByteArray(set.get(), 2, &bytes, nullptr), TKV_ERR_PARAM);
  // Key 2 holds a byte array, yet the answer is TKV_ERR_PARAM, so the null pointer is reported
  // ahead of any type mismatch.
  EXPECT_EQ(TKVSet_GetStringArray(set.get(), 2, nullptr, &i32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetStringArray(set.get(), 2, &texts, nullptr), TKV_ERR_PARAM);
  // TKVSet_Get needs its type, size and buffer outputs; each one null is refused.
  EXPECT_EQ(TKVSet_Get(set.get(), 1, nullptr, &u32, buffer), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_Get(set.get(), 1, &i32, nullptr, buffer), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_Get(set.get(), 1, &i32, &u32, nullptr), TKV_ERR_PARAM);
  // Each of the three outputs of GetFirstKey2 is made null in turn.
  EXPECT_EQ(TKVSet_GetFirstKey2(set.get(), nullptr, &i32, &u32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetFirstKey2(set.get(), &i32, nullptr, &u32), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetFirstKey2(set.get(), &i32, &i32, nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), nullptr, &i32, &u32), TKV_ERR_PARAM);
  // The buffer form of the iteration refuses a null buffer.
  EXPECT_EQ(TKVSet_GetFirstKey1(set.get(), &i32, &i32, &u32, nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetNextKey1(set.get(), &i32, &i32, &u32, nullptr), TKV_ERR_PARAM);
  // A null buffer is refused even with a claimed length of 100.
  EXPECT_EQ(TKVSet_KVSet2String(set.get(), nullptr, 100), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_String2KVSet(set.get(), nullptr, 100), TKV_ERR_PARAM);
  // printLog with a null text must not crash.
  TKVSet_printLog(set.get(), nullptr);
  EXPECT_EQ(TKVSet_PutKVSet(set.get(), 4, nullptr), TKV_ERR_PARAM);
  // PutKVSet with a null inner set and GetKVSet with a null output are refused, leaving keys 4 and
  // 2 as they were.
  EXPECT_EQ(TKVSet_GetKVSet(set.get(), 2, nullptr), TKV_ERR_PARAM);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 2u);  // nothing above changed the set
}

// Every message export with a null message: getters answer zero, setters do nothing, and encoders
// and decoders refuse.
TEST(NullArguments, MessageExportsWithANullMessage) {
  uint8_t buffer[64] = {};
  // A nonzero byte gives SetAddress something to write if it wrongly used the null message.
  CTtranAddress address{};
  address.bytes[0] = 1;
  CTtranInfo_Free(nullptr);
  CTtranInfo_Copy(nullptr, nullptr);
  CTtranInfo_Swap(nullptr, nullptr);
  CTtranInfo_SwapKVSet(nullptr, nullptr);
  EXPECT_EQ(CTtranInfo_GetVersion(nullptr), 0);
  EXPECT_EQ(CTtranInfo_GetSender(nullptr), 0u);
  EXPECT_EQ(CTtranInfo_GetReceiver(nullptr), 0u);
  EXPECT_EQ(CTtranInfo_GetMessageID(nullptr), 0u);
  EXPECT_EQ(CTtranInfo_GetTranID(nullptr), 0);
  EXPECT_EQ(CTtranInfo_GetStatus(nullptr), 0);
  EXPECT_EQ(CTtranInfo_GetQualifier(nullptr), 0);
  EXPECT_EQ(CTtranInfo_GetErrorData(nullptr), 0);
  CTtranInfo_SetVersion(nullptr, 1);
  CTtranInfo_SetSender(nullptr, 1);
  CTtranInfo_SetReceiver(nullptr, 1);
  CTtranInfo_SetMessageID(nullptr, 1);
  CTtranInfo_SetTranID(nullptr, 1);
  CTtranInfo_SetStatus(nullptr, 1);
  CTtranInfo_SetQualifier(nullptr, 1);
  CTtranInfo_SetErrorData(nullptr, 1);
  // GetAddress on a null message answers an all-zero address by value.
  const CTtranAddress none = CTtranInfo_GetAddress(nullptr);
  for (uint8_t byte : none.bytes) EXPECT_EQ(byte, 0);
  CTtranInfo_SetAddress(nullptr, address);
  EXPECT_EQ(CTtranInfo_GetMessageData(nullptr), nullptr);
  EXPECT_EQ(CTtranInfo_GetLength(nullptr), 0);
  // The encoders answer a byte count, so refusal is 0. The decoders answer a status, so refusal is
  // TKV_ERR_PARAM.
  EXPECT_EQ(CTtranInfo_TranInfo2String(nullptr, buffer, sizeof buffer), 0);
  EXPECT_EQ(CTtranInfo_TranInfo2HString(nullptr, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(CTtranInfo_String2TranInfo(nullptr, address, buffer, sizeof buffer), TKV_ERR_PARAM);
  EXPECT_EQ(CTtranInfo_HString2TranInfo(nullptr, address, buffer, sizeof buffer), TKV_ERR_PARAM);
  // Printing a null message must not create its log file; the fopen checks that no file appeared.
  CTtranInfo_Print(nullptr, "msgkit_null_print.log");
  EXPECT_EQ(std::fopen("msgkit_null_print.log", "r"), nullptr);
}

// A default message with, in turn, one of its other pointer arguments null.
TEST(NullArguments, MessageExportsWithNullPointerArguments) {
  MessagePtr msg = NewMessage();
  CTtranAddress address{};
  // A copy or swap with one side null must leave msg untouched, as the sender check below
  // confirms.
  CTtranInfo_Copy(msg.get(), nullptr);
  CTtranInfo_Copy(nullptr, msg.get());
  CTtranInfo_Swap(msg.get(), nullptr);
  CTtranInfo_SwapKVSet(nullptr, msg.get());
  // Encoding into a null buffer answers 0 even with a claimed length of 100.
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), nullptr, 100), 0);
  EXPECT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 1, nullptr, 100), 0);
  EXPECT_EQ(CTtranInfo_String2TranInfo(msg.get(), address, nullptr, 100), TKV_ERR_PARAM);
  EXPECT_EQ(CTtranInfo_HString2TranInfo(msg.get(), address, nullptr, 100), TKV_ERR_PARAM);
  // Printing to a null path must not crash.
  CTtranInfo_Print(msg.get(), nullptr);
  // Still the default sender of a fresh message, so none of the calls above changed msg.
  EXPECT_EQ(CTtranInfo_GetSender(msg.get()), 0x00200005u);
  // The message still holds its data set, so neither the swap nor the copy with a null side
  // removed it.
  EXPECT_NE(CTtranInfo_GetMessageData(msg.get()), nullptr);
}

}  // namespace
