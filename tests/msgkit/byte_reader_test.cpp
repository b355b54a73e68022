// The bounded reader and writer, and the big-endian helpers under them.
#include <gtest/gtest.h>

#include <vector>

#include "byte_order.h"
#include "byte_reader.h"

using msgkit::ByteReader;
using msgkit::ByteWriter;

namespace {

// Each value is stored and then loaded back, so a wrong byte order fails on the stored bytes
// themselves and not only on the round trip. The word led by 0xFF checks that a set top bit loads
// as the plain unsigned 0xFFFEFDFC.
TEST(ByteOrder, BigEndianHelpersPinTheByteOrder) {
  uint8_t out[4] = {};
  msgkit::StoreBE32(out, 0x01020304u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(msgkit::LoadBE32(out), 0x01020304u);
  msgkit::StoreBE16(out, 0xA1B2);
  EXPECT_EQ(out[0], 0xA1);
  EXPECT_EQ(out[1], 0xB2);
  EXPECT_EQ(msgkit::LoadBE16(out), 0xA1B2);
  const uint8_t high[4] = {0xFF, 0xFE, 0xFD, 0xFC};
  EXPECT_EQ(msgkit::LoadBE32(high), 0xFFFEFDFCu);
}

// After the first 4-byte read only 1 of 5 bytes is left. The second ReadBE32 and the ReadBE16 must
// both fail without touching word or the position, which is why that last byte still reads as
// 0x9A. Skip(0) succeeds even at the end.
TEST(ByteReader, AFailedReadConsumesNothing) {
  const uint8_t data[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  ByteReader reader(data, 5);
  uint32_t word = 0;
  ASSERT_TRUE(reader.ReadBE32(&word));
  EXPECT_EQ(word, 0x12345678u);
  EXPECT_FALSE(reader.ReadBE32(&word));
  EXPECT_EQ(word, 0x12345678u);
  uint16_t half = 0;
  EXPECT_FALSE(reader.ReadBE16(&half));
  EXPECT_EQ(reader.Remaining(), 1u);
  uint8_t byte = 0;
  ASSERT_TRUE(reader.ReadU8(&byte));
  EXPECT_EQ(byte, 0x9A);
  EXPECT_FALSE(reader.ReadU8(&byte));
  EXPECT_FALSE(reader.Skip(1));
  EXPECT_TRUE(reader.Skip(0));
}

// The answered length counts the NUL: "a\0" gives 2 and "bc\0" gives 3. The text pointer points
// into the buffer at data + 2. The trailing 'd' has no NUL, so that read fails and leaves its 1
// byte unread.
TEST(ByteReader, TerminatedReadsNeedANul) {
  const uint8_t data[6] = {'a', 0, 'b', 'c', 0, 'd'};
  ByteReader reader(data, 6);
  const uint8_t* text = nullptr;
  size_t length = 0;
  ASSERT_TRUE(reader.ReadTerminated(&text, &length));
  EXPECT_EQ(length, 2u);
  ASSERT_TRUE(reader.ReadTerminated(&text, &length));
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(text, data + 2);
  EXPECT_FALSE(reader.ReadTerminated(&text, &length));
  EXPECT_EQ(reader.Remaining(), 1u);
}

// Split(5) on 4 bytes fails. Split(3) gives the first 3 bytes to part and leaves 1 in reader.
// ReadSpan answers a pointer into the original array, not into other storage.
TEST(ByteReader, SplitAndSpansStayInside) {
  const uint8_t data[4] = {1, 2, 3, 4};
  ByteReader reader(data, 4);
  ByteReader part(nullptr, 0);
  EXPECT_FALSE(reader.Split(5, &part));
  ASSERT_TRUE(reader.Split(3, &part));
  EXPECT_EQ(part.Remaining(), 3u);
  EXPECT_EQ(reader.Remaining(), 1u);
  const uint8_t* span = nullptr;
  EXPECT_FALSE(part.ReadSpan(4, &span));
  ASSERT_TRUE(part.ReadSpan(3, &span));
  EXPECT_EQ(span, data);
  ByteReader none(nullptr, 100);  // a null pointer has no bytes whatever the length
  EXPECT_EQ(none.Remaining(), 0u);
}

// The capacity is 5 over a 6-byte array, so the sixth byte is a guard that must keep 0xEE. At
// position 2 a 4-byte write needs more than the 3 left and writes nothing. Then 2 + 1 + 2 bytes
// fill exactly 5.
TEST(ByteWriter, NeverWritesBeyondItsCapacity) {
  uint8_t data[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  ByteWriter writer(data, 5);
  ASSERT_TRUE(writer.WriteBE16(0x0102));
  EXPECT_FALSE(writer.WriteBE32(0x03040506));
  EXPECT_EQ(writer.Position(), 2u);
  ASSERT_TRUE(writer.WriteU8(7));
  EXPECT_FALSE(writer.WriteZeros(3));
  ASSERT_TRUE(writer.WriteZeros(2));
  EXPECT_FALSE(writer.WriteU8(9));
  EXPECT_EQ(std::vector<uint8_t>(data, data + 6), (std::vector<uint8_t>{1, 2, 7, 0, 0, 0xEE}));
}

}  // namespace
