// The in-memory string array block: its exact layout on a 32-bit target,
// the documented slot contents on wider targets, and a pointer table that
// always points into the set's own copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

using namespace msgkit_test;

namespace {

uint32_t Word(const uint8_t* block, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, block + at, sizeof value);
  return value;
}

// Checks the block layout of a pair holding {"ab", "c"}, and that the table
// handed out points at the strings inside it.
void CheckAbcBlock(TKVSet* set, int32_t key) {
  const TKVPair* pair = nullptr;
  for (const TKVPair* candidate : Pairs(set)) {
    if (candidate->key == key) pair = candidate;
  }
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair->size, 17u);  // 4 + 4 * 2 + 3 + 2
  const auto* block = static_cast<const uint8_t*>(pair->value);

  int32_t type = 0;
  uint32_t size = 0;
  uint8_t copied[17] = {};
  ASSERT_EQ(TKVSet_Get(set, key, &type, &size, copied), TKV_OK);
  ASSERT_EQ(size, 17u);
  EXPECT_EQ(Word(copied, 0), 2u);                                            // [0:4)   n
  EXPECT_EQ(Bytes(copied + 12, copied + 17), (Bytes{'a', 'b', 0, 'c', 0}));  // [12:17) strings

  const char* const* table = nullptr;
  int32_t n = 0;
  ASSERT_EQ(TKVSet_GetStringArray(set, key, &table, &n), TKV_OK);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(static_cast<const void*>(table[0]), static_cast<const void*>(block + 12));
  EXPECT_EQ(static_cast<const void*>(table[1]), static_cast<const void*>(block + 15));
  EXPECT_STREQ(table[0], "ab");
  EXPECT_STREQ(table[1], "c");

  if (sizeof(void*) == 4) {
    // [4:12) the table itself: two 4-byte pointers into the block.
    EXPECT_EQ(static_cast<const void*>(table), static_cast<const void*>(block + 4));
    const char* slot0 = nullptr;
    const char* slot1 = nullptr;
    std::memcpy(&slot0, copied + 4, sizeof slot0);
    std::memcpy(&slot1, copied + 8, sizeof slot1);
    EXPECT_EQ(static_cast<const void*>(slot0), static_cast<const void*>(block + 12));
    EXPECT_EQ(static_cast<const void*>(slot1), static_cast<const void*>(block + 15));
  } else {
    // [4:12) each slot holds its string's offset from the block start;
    // the pointer table lives after the block.
    EXPECT_EQ(Word(copied, 4), 12u);
    EXPECT_EQ(Word(copied, 8), 15u);
    EXPECT_GE(reinterpret_cast<const uint8_t*>(table), block + 17);
  }
}

TEST(StringArrayBlock, PutBuildsTheDocumentedLayout) {
  SetPtr set = NewSet();
  const char* texts[2] = {"ab", "c"};
  ASSERT_EQ(TKVSet_PutStringArray(set.get(), 1, texts, 2), TKV_OK);
  CheckAbcBlock(set.get(), 1);
  EXPECT_EQ(TKVSet_GetLength(set.get()), 4u + 12u + 17u);
}

TEST(StringArrayBlock, DecodedAndCopiedBlocksHaveTheirOwnTables) {
  SetPtr set = NewSet();
  const char* texts[2] = {"ab", "c"};
  TKVSet_PutStringArray(set.get(), 1, texts, 2);
  const Bytes wire = Encode(set.get());
  SetPtr decoded = NewSet();
  ASSERT_EQ(TKVSet_String2KVSet(decoded.get(), wire.data(), static_cast<int32_t>(wire.size())),
            TKV_OK);
  CheckAbcBlock(decoded.get(), 1);
  SetPtr copy = NewSet();
  TKVSet_Copy(copy.get(), set.get());
  set.reset();  // the copy must not point into the freed source
  CheckAbcBlock(copy.get(), 1);
}

TEST(StringArrayBlock, ABlockStoredByteForByteGetsATableIntoItsCopy) {
  SetPtr source = NewSet();
  const char* texts[2] = {"ab", "c"};
  TKVSet_PutStringArray(source.get(), 1, texts, 2);
  int32_t type = 0;
  uint32_t size = 0;
  uint8_t block[17] = {};
  ASSERT_EQ(TKVSet_Get(source.get(), 1, &type, &size, block), TKV_OK);
  source.reset();  // slots in `block` now point at freed memory, or hold offsets

  SetPtr target = NewSet();
  ASSERT_EQ(TKVSet_Put(target.get(), 2, TKVType_StringArray, size, block), TKV_OK);
  CheckAbcBlock(target.get(), 2);
}

// A block in host order: the count, then whatever follows it.
Bytes HostBlock(uint32_t count, const Bytes& rest) {
  Bytes block(4);
  std::memcpy(block.data(), &count, sizeof count);
  block.insert(block.end(), rest.begin(), rest.end());
  return block;
}

TEST(StringArrayBlock, MalformedBlocksStoredUncheckedAreRefusedOnRead) {
  struct Case {
    const char* name;
    Bytes block;
  };
  const std::vector<Case> cases = {
      {"count beyond the block", HostBlock(0x7FFFFFFFu, {0, 0, 0, 0})},
      {"string without NUL", HostBlock(1, {0, 0, 0, 0, 'a', 'b'})},
      {"spare bytes", HostBlock(1, {0, 0, 0, 0, 'a', 0, 'b'})},
      {"shorter than a count", {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPtr set = NewSet();
    ASSERT_EQ(TKVSet_Put(set.get(), 1, TKVType_StringArray, static_cast<uint32_t>(c.block.size()),
                         c.block.data()),
              TKV_OK);
    const char* const* table = nullptr;
    int32_t n = -1;
    EXPECT_EQ(TKVSet_GetStringArray(set.get(), 1, &table, &n), TKV_ERR_FORMAT);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(n, -1);
    uint8_t buffer[16];
    EXPECT_EQ(TKVSet_KVSet2String(set.get(), buffer, sizeof buffer), 0);  // never sent either
  }
}

TEST(StringArrayBlock, ManyStringsKeepTheirOrder) {
  std::vector<std::string> strings;
  std::vector<const char*> texts;
  for (int i = 0; i < 50; ++i)
    strings.push_back(std::string(static_cast<size_t>(i % 7), 'a') + std::to_string(i));
  for (const std::string& s : strings) texts.push_back(s.c_str());
  SetPtr set = NewSet();
  ASSERT_EQ(TKVSet_PutStringArray(set.get(), 3, texts.data(), static_cast<int32_t>(texts.size())),
            TKV_OK);
  const Bytes wire = Encode(set.get());
  SetPtr decoded = NewSet();
  ASSERT_EQ(TKVSet_String2KVSet(decoded.get(), wire.data(), static_cast<int32_t>(wire.size())),
            TKV_OK);
  const char* const* table = nullptr;
  int32_t n = 0;
  ASSERT_EQ(TKVSet_GetStringArray(decoded.get(), 3, &table, &n), TKV_OK);
  ASSERT_EQ(n, 50);
  for (int i = 0; i < n; ++i) EXPECT_EQ(table[i], strings[static_cast<size_t>(i)]);
}

TEST(StringArrayBlock, EmptyArrayIsFourBytesAndLeavesTheTableOutputAlone) {
  SetPtr set = NewSet();
  const char* texts[1] = {"ignored"};
  ASSERT_EQ(TKVSet_PutStringArray(set.get(), 1, texts, 0), TKV_OK);
  EXPECT_EQ(Pairs(set.get()).at(0)->size, 4u);
  const char* sentinel[1] = {"before"};
  const char* const* table = sentinel;
  int32_t n = -1;
  ASSERT_EQ(TKVSet_GetStringArray(set.get(), 1, &table, &n), TKV_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(table, sentinel);
}

}  // namespace
