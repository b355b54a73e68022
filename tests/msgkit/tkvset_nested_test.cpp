// Sets nested inside sets as byte arrays.
#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// Key 77 holds the inner set's 20-byte string plus one spare byte. So the outer length is 4 for
// the set, 12 for the pair and 21 for the value, 37 in all. Putting the same key again answers
// TKV_REPLACED instead of TKV_OK.
TEST(NestedSet, StoredAsItsSetStringPlusOneSpareByte) {
  SetPtr inner = NewSet();
  TKVSet_PutInt(inner.get(), 0x00200C03, 5);
  SetPtr outer = NewSet();
  ASSERT_EQ(TKVSet_PutKVSet(outer.get(), 77, inner.get()), TKV_OK);
  const TKVPair* pair = Pairs(outer.get()).at(0);
  EXPECT_EQ(pair->type, TKVType_ByteArray);
  ASSERT_EQ(pair->size, 21u);  // the inner length 20, plus the spare byte
  const auto* value = static_cast<const uint8_t*>(pair->value);
  EXPECT_EQ(Hex(Bytes(value, value + 20)),
            "FF 00 14 01 00 20 0C 03 00 00 00 0D 00 00 00 04 00 00 00 05");
  EXPECT_EQ(TKVSet_GetLength(outer.get()), 4u + 12u + 21u);
  EXPECT_EQ(TKVSet_PutKVSet(outer.get(), 77, inner.get()), TKV_REPLACED);
}

// Keys lists the newest pair first, so inner reads {3, 2, 1}. Decoding the outer string and then
// the nested one rebuilds the pairs in the opposite order, {1, 2, 3}. The pair 99 put into dst
// first is gone afterwards, so GetKVSet replaces dst's content rather than adding to it.
TEST(NestedSet, ReadBackHoldsThePairsInReverseOrder) {
  SetPtr inner = NewSet();
  TKVSet_PutInt(inner.get(), 1, 10);
  TKVSet_PutString(inner.get(), 2, "two");
  TKVSet_PutFloat(inner.get(), 3, 3.0f);
  SetPtr outer = NewSet();
  ASSERT_EQ(TKVSet_PutKVSet(outer.get(), 9, inner.get()), TKV_OK);
  // The nested set travels inside the outer one.
  const Bytes wire = Encode(outer.get());
  SetPtr received = NewSet();
  ASSERT_EQ(TKVSet_String2KVSet(received.get(), wire.data(), static_cast<int32_t>(wire.size())),
            TKV_OK);

  SetPtr dst = NewSet();
  TKVSet_PutInt(dst.get(), 99, 0);
  ASSERT_EQ(TKVSet_GetKVSet(received.get(), 9, dst.get()), TKV_OK);
  EXPECT_EQ(Keys(inner.get()), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(Keys(dst.get()), (std::vector<int32_t>{1, 2, 3}));
  const char* text = nullptr;
  ASSERT_EQ(TKVSet_GetString(dst.get(), 2, &text), TKV_OK);
  EXPECT_STREQ(text, "two");
}

// A key of another type answers TKV_ERR_TYPE and an absent key TKV_ERR_NOT_FOUND. For byte arrays
// that fail to decode, what is left in dst depends on whether the first byte already failed.
TEST(NestedSet, ReadingSomethingElseAnswersWhatTheDecodingAnswered) {
  SetPtr set = NewSet();
  const uint8_t notASet[3] = {1, 2, 3};
  const uint8_t brokenSet[5] = {0xFF, 0x00, 0x09, 0x00, 0x00};
  TKVSet_PutByteArray(set.get(), 1, notASet, 3);
  TKVSet_PutByteArray(set.get(), 2, brokenSet, 5);
  TKVSet_PutInt(set.get(), 3, 3);

  SetPtr dst = NewSet();
  TKVSet_PutInt(dst.get(), 50, 50);
  EXPECT_EQ(TKVSet_GetKVSet(set.get(), 1, dst.get()), TKV_ERR_FORMAT);
  EXPECT_EQ(Keys(dst.get()), (std::vector<int32_t>{50}));  // first byte not 0xFF: unchanged
  EXPECT_EQ(TKVSet_GetKVSet(set.get(), 2, dst.get()), TKV_ERR_FORMAT);
  EXPECT_EQ(TKVSet_isEmpty(dst.get()), 1);  // otherwise left empty
  EXPECT_EQ(TKVSet_GetKVSet(set.get(), 3, dst.get()), TKV_ERR_TYPE);
  EXPECT_EQ(TKVSet_GetKVSet(set.get(), 4, dst.get()), TKV_ERR_NOT_FOUND);
}

// Storing an inner set of 256 byte pairs fails with TKV_ERR_FORMAT. The failed put does not
// replace the int already under the same key.
TEST(NestedSet, ASetThatCannotBeEncodedIsNotStored) {
  SetPtr inner = NewSet();
  for (int32_t key = 0; key < 256; ++key) TKVSet_PutByte(inner.get(), key, 1);
  SetPtr outer = NewSet();
  TKVSet_PutInt(outer.get(), 5, 5);
  EXPECT_EQ(TKVSet_PutKVSet(outer.get(), 5, inner.get()), TKV_ERR_FORMAT);
  int32_t value = 0;
  EXPECT_EQ(TKVSet_GetInt(outer.get(), 5, &value), TKV_OK);  // the old pair stays
  EXPECT_EQ(TKVSet_GetNumElements(outer.get()), 1u);
}

TEST(NestedSet, ASetCanHoldAndReadItself) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 10);
  ASSERT_EQ(TKVSet_PutKVSet(set.get(), 2, set.get()), TKV_OK);
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{2, 1}));
  // Decoding its own value into itself replaces the content safely.
  ASSERT_EQ(TKVSet_GetKVSet(set.get(), 2, set.get()), TKV_OK);
  // The value under key 2 was encoded while the set held only key 1, so decoding it into the set
  // drops key 2 and leaves {1} with 10.
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{1}));
  int32_t value = 0;
  ASSERT_EQ(TKVSet_GetInt(set.get(), 1, &value), TKV_OK);
  EXPECT_EQ(value, 10);
}

}  // namespace
