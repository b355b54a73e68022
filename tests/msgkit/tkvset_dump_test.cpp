// The text dump of a set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// Formats an address with %p, the same form the dump prints for pair addresses.
std::string Pointer(const void* p) {
  char text[64];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// The length is 4 + (12 + 4) + (12 + 1) = 33. The newest pair comes first. Keys and types print in
// lowercase hex without leading zeros, and each value byte takes three characters.
TEST(TKVSetDump, WritesHeaderAndOneLinePerPairWithItsBytes) {
  SetPtr set = NewSet();
  TKVSet_PutByte(set.get(), 0x00200C03, 0x80);
  const uint8_t bytes[4] = {0x00, 0x05, 0x10, 0xAB};
  TKVSet_PutByteArray(set.get(), 0x2A, bytes, 4);
  const std::vector<const TKVPair*> pairs = Pairs(set.get());
  // The next pointer of the last pair is the tail, which the dump prints as its next.
  const TKVPair* tail = pairs[1]->next;

  // The buffer is filled with 0x7F and then cut at the first NUL, so only what the dump wrote is
  // compared.
  std::string text(1024, '\x7F');
  TKVSet_printLog(set.get(), &text[0]);
  text.resize(text.find('\0'));

  const std::string expected =
      "Length is 33. Pair Count is 2\r\n"
      "[" +
      Pointer(pairs[0]) + "]::key=2a, type=3d, size=4 next=" + Pointer(pairs[1]) +
      "     5 10 ab\r\n"  // 0x00 prints as three spaces, 0x05 as "  5"
      "[" +
      Pointer(pairs[1]) + "]::key=200c03, type=b, size=1 next=" + Pointer(tail) + " 80\r\n";
  EXPECT_EQ(text, expected);

  // The dump walks with the cursor, which ends on the tail.
  int32_t key = 0, type = 0;
  uint32_t size = 0;
  EXPECT_EQ(TKVSet_GetNextKey2(set.get(), &key, &type, &size), TKV_END);
}

// An empty set prints only the header line, with the 4-byte length and a count of 0.
TEST(TKVSetDump, EmptySetIsTheHeaderLineAlone) {
  SetPtr set = NewSet();
  char text[64];
  TKVSet_printLog(set.get(), text);
  EXPECT_STREQ(text, "Length is 4. Pair Count is 0\r\n");
}

}  // namespace
