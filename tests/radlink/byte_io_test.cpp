// The bounded writer: every write checked against the capacity it was given,
// and attributes written whole or not at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/byte_io.h"
#include "core/codec.h"
#include "core/rad_pak.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Capacity 3 inside a 4-octet array, so the last 0xEE is a sentinel that must survive. A refused
// write leaves the position where it was, so a smaller write can still use the room left. A null
// buffer refuses writes even with a capacity of 8.
TEST(ByteWriter, AWriteThatDoesNotFitWritesNothing) {
  uint8_t data[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  radlink::ByteWriter out(data, 3);
  EXPECT_TRUE(out.WriteBE16(0x0102));
  EXPECT_FALSE(out.WriteBE16(0x0304));
  EXPECT_FALSE(out.WriteBytes(data, 2));
  uint8_t* reserved = nullptr;
  EXPECT_FALSE(out.Reserve(2, &reserved));
  EXPECT_EQ(out.position(), 2u);
  EXPECT_TRUE(out.WriteU8(0x03));
  EXPECT_FALSE(out.WriteU8(0x04));
  EXPECT_EQ(out.remaining(), 0u);
  EXPECT_EQ(Bytes(data, data + 4), (Bytes{0x01, 0x02, 0x03, 0xEE}));
  radlink::ByteWriter none(nullptr, 8);
  EXPECT_FALSE(none.WriteU8(1));
}

// A 10-octet value takes 12 octets with its type and length. As code 2 it is hidden into 16
// octets, 18 in all. One octet short, each writer returns 0 and leaves both the position and the
// buffer unchanged.
TEST(ByteWriter, AnAttributeIsWrittenWholeOrNotAtAll) {
  radlink::AttrPair pair;
  pair.code = 18;
  pair.SetValue(Bytes(10, 'v'));
  const uint8_t authenticator[16] = {};
  for (const uint8_t code : {uint8_t{18}, uint8_t{2}}) {
    pair.code = code;
    const size_t size = radlink::EncodedAttrSize(&pair);
    ASSERT_EQ(size, code == 2 ? 18u : 12u);
    Bytes short_(size - 1, 0xEE), exact(size, 0xEE);
    radlink::ByteWriter tooSmall(short_.data(), short_.size()), fits(exact.data(), exact.size());
    const auto write = [&](radlink::ByteWriter* out) {
      return code == 2 ? radlink::HidePassword(&pair, out, "s", authenticator)
                       : radlink::EncodeAttr(&pair, out);
    };
    EXPECT_EQ(write(&tooSmall), 0u);
    EXPECT_EQ(tooSmall.position(), 0u);
    EXPECT_EQ(short_, Bytes(size - 1, 0xEE));
    EXPECT_EQ(write(&fits), size);
    EXPECT_EQ(exact[0], code);
    // The length octet holds the whole attribute size, header included.
    EXPECT_EQ(exact[1], size);
  }
}

}  // namespace
