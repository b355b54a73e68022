// The set string: exact bytes, order, limits, and a decoder that refuses
// every malformed or truncated input without reading past it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// The length byte 0x14 is 20: 4 header bytes plus one record of four 4-byte big-endian fields
// (key, type, size, value).
TEST(TKVSetCodec, IntPairMatchesTheWorkedExample) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 0x00200C03, 5);
  const Bytes expected = {
      0xFF, 0x00, 0x14, 0x01,  // [0:4)   marker, length 20, count 1
      0x00, 0x20, 0x0C, 0x03,  // [4:8)   key
      0x00, 0x00, 0x00, 0x0D,  // [8:12)  type Int
      0x00, 0x00, 0x00, 0x04,  // [12:16) size
      0x00, 0x00, 0x00, 0x05,  // [16:20) value
  };
  // Both sides go through Hex so a failure prints readable byte strings. Encode returns an empty
  // vector when the encoder's answer differs from TKVSet_GetLength, so a refused encode shows up
  // as an empty string.
  EXPECT_EQ(Hex(Encode(set.get())), Hex(expected));
}

// The size counts the terminating NUL, so "ab" gives size 3 and a length of 4 + 12 + 3 = 19, an
// odd total with no padding.
TEST(TKVSetCodec, StringPairMatchesTheWorkedExample) {
  SetPtr set = NewSet();
  TKVSet_PutString(set.get(), 0x00200D01, "ab");
  const Bytes expected = {
      0xFF, 0x00, 0x13, 0x01,  // [0:4)   marker, length 19, count 1
      0x00, 0x20, 0x0D, 0x01,  // [4:8)   key
      0x00, 0x00, 0x00, 0x2A,  // [8:12)  type String
      0x00, 0x00, 0x00, 0x03,  // [12:16) size
      0x61, 0x62, 0x00,        // [16:19) "ab" and its NUL
  };
  EXPECT_EQ(Hex(Encode(set.get())), Hex(expected));
}

// One pair per row: how a put's value looks on the wire.
struct WireCase {
  const char* name;
  // Fills a fresh set with exactly one pair under key 1. The lambdas capture nothing, so they
  // convert to this plain function pointer.
  void (*put)(TKVSet*);
  Bytes record;  // type, size and value of the pair record (the key is 1)
};

// Built once on first call and reused by every later call.
const std::vector<WireCase>& WireCases() {
  static const std::vector<WireCase> cases = {
      {"Byte", [](TKVSet* s) { TKVSet_PutByte(s, 1, 0x80); }, {0, 0, 0, 0x0B, 0, 0, 0, 1, 0x80}},
      {"Short",
       [](TKVSet* s) { TKVSet_PutShort(s, 1, -2); },
       {0, 0, 0, 0x0C, 0, 0, 0, 2, 0xFF, 0xFE}},
      {"UShort",
       [](TKVSet* s) { TKVSet_PutUShort(s, 1, 0x1234); },
       {0, 0, 0, 0x15, 0, 0, 0, 2, 0x12, 0x34}},
      {"UInt",
       [](TKVSet* s) { TKVSet_PutUInt(s, 1, 0xA1B2C3D4u); },
       {0, 0, 0, 0x0E, 0, 0, 0, 4, 0xA1, 0xB2, 0xC3, 0xD4}},
      {"Float 1.0",
       [](TKVSet* s) { TKVSet_PutFloat(s, 1, 1.0f); },
       {0, 0, 0, 0x10, 0, 0, 0, 4, 0x3F, 0x80, 0x00, 0x00}},
      {"Time",
       [](TKVSet* s) { TKVSet_PutTime(s, 1, -1); },
       {0, 0, 0, 0x14, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"ByteArray",
       [](TKVSet* s) {
         // The size of a byte array is its item count, here 3, and its items go out unchanged.
         const uint8_t v[3] = {1, 0, 2};
         TKVSet_PutByteArray(s, 1, v, 3);
       },
       {0, 0, 0, 0x3D, 0, 0, 0, 3, 1, 0, 2}},
      {"ShortArray",
       [](TKVSet* s) {
         // Each item is written big-endian, so -1 becomes FF FF, and the size of 4 is two items of
         // 2 bytes each.
         const int16_t v[2] = {1, -1};
         TKVSet_PutShortArray(s, 1, v, 2);
       },
       {0, 0, 0, 0x3E, 0, 0, 0, 4, 0x00, 0x01, 0xFF, 0xFF}},
      {"UShortArray",
       [](TKVSet* s) {
         const uint16_t v[2] = {0x0102, 0xA0B0};
         TKVSet_PutUShortArray(s, 1, v, 2);
       },
       {0, 0, 0, 0x4A, 0, 0, 0, 4, 0x01, 0x02, 0xA0, 0xB0}},
      {"IntArray",
       [](TKVSet* s) {
         const int32_t v[2] = {1, 0x01020304};
         TKVSet_PutIntArray(s, 1, v, 2);
       },
       {0, 0, 0, 0x3F, 0, 0, 0, 8, 0, 0, 0, 1, 1, 2, 3, 4}},
      {"FloatArray",
       [](TKVSet* s) {
         // The floats go out as their IEEE 754 bits in big-endian order: 1.0f as 3F 80 00 00 and
         // -2.0f as C0 00 00 00.
         const float v[2] = {1.0f, -2.0f};
         TKVSet_PutFloatArray(s, 1, v, 2);
       },
       {0, 0, 0, 0x43, 0, 0, 0, 8, 0x3F, 0x80, 0, 0, 0xC0, 0x00, 0, 0}},
      {"StatusArray",
       [](TKVSet* s) {
         const int32_t v[1] = {0x7F};
         TKVSet_PutStatusArray(s, 1, v, 1);
       },
       {0, 0, 0, 0x47, 0, 0, 0, 4, 0, 0, 0, 0x7F}},
      {"StringArray",
       [](TKVSet* s) {
         // The record holds the count 2, then one 4-byte slot per string written as zero, then
         // each string with its NUL: 4 + 2 * 4 + 2 + 3 = 17.
         const char* v[2] = {"a", "bc"};
         TKVSet_PutStringArray(s, 1, v, 2);
       },
       {0,   0, 0,   0x44, 0, 0, 0, 17,  // type, size 4 + 8 + 5
        0,   0, 0,   2,                  // m
        0,   0, 0,   0,    0, 0, 0, 0,   // two slots, zero on the wire
        'a', 0, 'b', 'c',  0}},
      {"Empty StringArray",
       [](TKVSet* s) {
         // With a count of 0 no text is written, so the record holds only the 4-byte count and has
         // size 4.
         const char* v[1] = {"unused"};
         TKVSet_PutStringArray(s, 1, v, 0);
       },
       {0, 0, 0, 0x44, 0, 0, 0, 4, 0, 0, 0, 0}},
  };
  return cases;
}

TEST(TKVSetCodec, EveryTypeHasItsBigEndianWireForm) {
  for (const WireCase& c : WireCases()) {
    SCOPED_TRACE(c.name);
    SetPtr set = NewSet();
    c.put(set.get());
    // Header, key and record: for the Byte row 4 + 4 + 9 = 17. Every row stays below 256 bytes, so
    // the high length byte is 0x00 and one byte holds the rest.
    const auto length = static_cast<uint8_t>(4 + 4 + c.record.size());
    const Bytes expected = Concat({{0xFF, 0x00, length, 0x01}, {0, 0, 0, 1}, c.record});
    EXPECT_EQ(Hex(Encode(set.get())), Hex(expected));

    // Decoding gives back the very same in-memory pair.
    SetPtr decoded = NewSet();
    ASSERT_EQ(
        TKVSet_String2KVSet(decoded.get(), expected.data(), static_cast<int32_t>(expected.size())),
        TKV_OK);
    // Re-encoding the decoded set and getting the same bytes shows that decoding loses nothing a
    // second encode would show.
    EXPECT_EQ(Hex(Encode(decoded.get())), Hex(expected));
    const TKVPair* original = Pairs(set.get()).at(0);
    const TKVPair* copy = Pairs(decoded.get()).at(0);
    ASSERT_EQ(copy->size, original->size);
    // For StringArray only the size is compared, because its slots go on the wire as zero and the
    // in-memory value need not match byte for byte.
    if (original->type != TKVType_StringArray) {
      EXPECT_EQ(std::memcmp(copy->value, original->value, original->size), 0);
    }
  }
}

// The buffer is prefilled with 0xEE so that the fifth byte shows the encoder writes only the 4
// header bytes for an empty set.
TEST(TKVSetCodec, EmptySetIsFourBytesBothWays) {
  SetPtr set = NewSet();
  uint8_t buffer[8];
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(TKVSet_KVSet2String(set.get(), buffer, sizeof buffer), 4);
  EXPECT_EQ(Hex(Bytes(buffer, buffer + 5)), "FF 00 04 00 EE");
  // A pair is added first so the check below shows that decoding an empty set string clears
  // whatever the set held.
  TKVSet_PutInt(set.get(), 1, 1);
  ASSERT_EQ(TKVSet_String2KVSet(set.get(), buffer, 4), TKV_OK);
  EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
  EXPECT_EQ(TKVSet_GetLength(set.get()), 4u);
}

// With an Int and "text", the length is 4 + 16 + (12 + 5) = 37. Every capacity from 4 to 36 is
// refused with 0, and the buffer then holds only an empty-set header.
TEST(TKVSetCodec, CapacityMustHoldTheWholeString) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 1);
  TKVSet_PutString(set.get(), 2, "text");
  const int32_t length = static_cast<int32_t>(TKVSet_GetLength(set.get()));
  std::vector<uint8_t> buffer(static_cast<size_t>(length) + 8, 0xEE);
  EXPECT_EQ(TKVSet_KVSet2String(set.get(), buffer.data(), length), length);
  // The 8 spare bytes past the length would reveal any write beyond the string.
  EXPECT_EQ(buffer[static_cast<size_t>(length)], 0xEE);  // nothing beyond

  // Each capacity from 4 up is refused with 0, but the first 4 bytes still hold an empty-set
  // header, and no byte from the capacity onward is written.
  for (int32_t capacity = 4; capacity < length; ++capacity) {
    SCOPED_TRACE(capacity);
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(TKVSet_KVSet2String(set.get(), buffer.data(), capacity), 0);
    EXPECT_EQ(Hex(Bytes(buffer.begin(), buffer.begin() + 4)), "FF 00 04 00");
    for (size_t at = static_cast<size_t>(capacity); at < buffer.size(); ++at)
      ASSERT_EQ(buffer[at], 0xEE);
  }
  // A capacity below 4 cannot hold even the header, so nothing at all is written.
  for (int32_t capacity : {-1, 0, 3}) {
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(TKVSet_KVSet2String(set.get(), buffer.data(), capacity), 0);
    EXPECT_EQ(buffer[0], 0xEE);  // nothing written at all
  }
}

// Each put goes in at the front, and the encoder writes in list order; the decoder in turn puts
// each record in front of the last. Two 16-byte Int records give 4 + 32 = 36 bytes.
TEST(TKVSetCodec, EncodingAndDecodingReverseTheOrder) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 0xA, 1);  // A, then B: the list is B A
  TKVSet_PutInt(set.get(), 0xB, 2);
  const Bytes first = Encode(set.get());
  ASSERT_EQ(first.size(), 36u);
  EXPECT_EQ(first[7], 0x0B);   // [4:8) key of the first record
  EXPECT_EQ(first[23], 0x0A);  // [20:24) key of the second record
  SetPtr decoded = NewSet();
  ASSERT_EQ(TKVSet_String2KVSet(decoded.get(), first.data(), static_cast<int32_t>(first.size())),
            TKV_OK);
  EXPECT_EQ(Keys(decoded.get()), (std::vector<int32_t>{0xA, 0xB}));
  const Bytes second = Encode(decoded.get());
  EXPECT_EQ(second[7], 0x0A);
  EXPECT_EQ(second[23], 0x0B);
}

// The same buffer is decoded twice and compared with a saved copy after each pass. The values
// chosen make byte-order conversion visible: a 4-byte Int, two shorts including a negative one, a
// float, and strings.
TEST(TKVSetCodec, DecodingLeavesTheInputUntouchedSoItDecodesAgain) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 0x01020304);
  const int16_t shorts[2] = {0x0102, -3};
  TKVSet_PutShortArray(set.get(), 2, shorts, 2);
  TKVSet_PutFloat(set.get(), 3, 1.5f);
  const char* texts[2] = {"one", "two"};
  TKVSet_PutStringArray(set.get(), 4, texts, 2);
  const Bytes wire = Encode(set.get());
  const Bytes before = wire;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    SetPtr decoded = NewSet();
    ASSERT_EQ(TKVSet_String2KVSet(decoded.get(), wire.data(), static_cast<int32_t>(wire.size())),
              TKV_OK);
    EXPECT_EQ(wire, before);
    int32_t value = 0;
    ASSERT_EQ(TKVSet_GetInt(decoded.get(), 1, &value), TKV_OK);
    EXPECT_EQ(value, 0x01020304);
    const int16_t* items = nullptr;
    int32_t n = 0;
    ASSERT_EQ(TKVSet_GetShortArray(decoded.get(), 2, &items, &n), TKV_OK);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(items[0], 0x0102);
    EXPECT_EQ(items[1], -3);
    float f = 0;
    ASSERT_EQ(TKVSet_GetFloat(decoded.get(), 3, &f), TKV_OK);
    EXPECT_EQ(f, 1.5f);
    const char* const* strings = nullptr;
    ASSERT_EQ(TKVSet_GetStringArray(decoded.get(), 4, &strings, &n), TKV_OK);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(strings[0], "one");
    EXPECT_STREQ(strings[1], "two");
  }
}

// Records are not merged by key: both land in the set, so the count is 2.
TEST(TKVSetCodec, DuplicateKeysInTheInputGiveTwoPairs) {
  const Bytes wire = {
      0xFF, 0x00, 0x24, 0x02,                                         // [0:4) length 36, count 2
      0,    0,    0,    9,    0, 0, 0, 0x0D, 0, 0, 0, 4, 0, 0, 0, 1,  // [4:20) key 9 = 1
      0,    0,    0,    9,    0, 0, 0, 0x0D, 0, 0, 0, 4, 0, 0, 0, 2,  // [20:36) key 9 = 2
  };
  SetPtr set = NewSet();
  ASSERT_EQ(TKVSet_String2KVSet(set.get(), wire.data(), static_cast<int32_t>(wire.size())), TKV_OK);
  EXPECT_EQ(TKVSet_GetNumElements(set.get()), 2u);
  int32_t value = 0;
  ASSERT_EQ(TKVSet_GetInt(set.get(), 9, &value), TKV_OK);
  // The lookup takes the first match from the head, and decoding puts each record in front of the
  // one before, so the second record wins.
  EXPECT_EQ(value, 2);  // the pair nearer the front: the later record
}

// A string array of size 4 holds only its count of 0; the getter answers with n = 0 and a null
// item pointer.
TEST(TKVSetCodec, EmptyStringArrayDecodes) {
  const Bytes wire = {0xFF, 0x00, 0x14, 0x01, 0, 0, 0, 5, 0, 0, 0, 0x44, 0, 0, 0, 4, 0, 0, 0, 0};
  SetPtr set = NewSet();
  ASSERT_EQ(TKVSet_String2KVSet(set.get(), wire.data(), static_cast<int32_t>(wire.size())), TKV_OK);
  const char* const* texts = nullptr;
  int32_t n = -1;
  ASSERT_EQ(TKVSet_GetStringArray(set.get(), 5, &texts, &n), TKV_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(texts, nullptr);
  EXPECT_EQ(Pairs(set.get()).at(0)->size, 4u);
}

// Only the declared 20 bytes are read. Trailing bytes beyond that are ignored, even when the input
// passes 65535 bytes, which no 16-bit length field can describe.
TEST(TKVSetCodec, ALongerInputThanDeclaredIsFine) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 0x00200C03, 5);
  Bytes wire = Encode(set.get());
  for (size_t total : {size_t{21}, size_t{40000}, size_t{65536 + 7}}) {
    SCOPED_TRACE(total);
    Bytes padded = wire;
    padded.resize(total, 0xAB);
    SetPtr decoded = NewSet();
    ASSERT_EQ(
        TKVSet_String2KVSet(decoded.get(), padded.data(), static_cast<int32_t>(padded.size())),
        TKV_OK);
    EXPECT_EQ(Encode(decoded.get()), wire);
  }
}

// A set with every kind of value, for truncation and corruption.
Bytes RichSetString() {
  // Nine pairs cover one-byte, two-byte and four-byte scalars, a string, three array types and a
  // string array holding an empty string, so the truncation points fall inside every kind of
  // field.
  SetPtr set = NewSet();
  TKVSet_PutByte(set.get(), 1, 0x80);
  TKVSet_PutShort(set.get(), 2, -5);
  TKVSet_PutInt(set.get(), 3, 77);
  TKVSet_PutFloat(set.get(), 4, 0.5f);
  TKVSet_PutString(set.get(), 5, "hello");
  const uint8_t bytes[3] = {9, 8, 7};
  TKVSet_PutByteArray(set.get(), 6, bytes, 3);
  const uint16_t ushorts[2] = {1, 2};
  TKVSet_PutUShortArray(set.get(), 7, ushorts, 2);
  const int32_t ints[2] = {-1, 1};
  TKVSet_PutIntArray(set.get(), 8, ints, 2);
  const char* texts[3] = {"x", "", "yz"};
  TKVSet_PutStringArray(set.get(), 9, texts, 3);
  return Encode(set.get());
}

TEST(TKVSetCodec, EveryTruncationIsRefusedCleanly) {
  const Bytes wire = RichSetString();
  ASSERT_FALSE(wire.empty());
  for (size_t length = 0; length < wire.size(); ++length) {
    SCOPED_TRACE(length);
    // An exact-size copy, so a read past it is caught by the sanitizers.
    std::vector<uint8_t> input(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(length));
    SetPtr set = NewSet();
    TKVSet_PutInt(set.get(), 42, 42);
    // An empty vector may hand out a null data pointer, so wire's pointer is passed instead; the
    // length of 0 still allows no byte to be read.
    const uint8_t* data = input.empty() ? wire.data() : input.data();
    EXPECT_EQ(TKVSet_String2KVSet(set.get(), data, static_cast<int32_t>(length)), TKV_ERR_FORMAT);
    // With zero bytes the marker cannot be read and the pair under key 42 stays. Any longer prefix
    // is refused too, but leaves the set empty with length 4 and count 0.
    if (length == 0) {
      EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{42}));  // no marker read: unchanged
    } else {
      EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
      EXPECT_EQ(TKVSet_GetLength(set.get()), 4u);
      EXPECT_EQ(TKVSet_GetNumElements(set.get()), 0u);
    }
  }
  // The full string decodes to all nine pairs, so the failures above come from truncation alone.
  SetPtr whole = NewSet();
  EXPECT_EQ(TKVSet_String2KVSet(whole.get(), wire.data(), static_cast<int32_t>(wire.size())),
            TKV_OK);
  EXPECT_EQ(TKVSet_GetNumElements(whole.get()), 9u);
}

struct MalformedCase {
  const char* name;
  Bytes wire;
};

TEST(TKVSetCodec, MalformedInputsAreRefusedAndLeaveTheSetEmpty) {
  // Every case carries a valid marker. Examples: a size of 100 needs 100 more bytes than the 16
  // given; a length of 0x8004 has its top bit set; 6 declared bytes leave 2 unread after zero
  // pairs; an Int record needs 20 bytes but only 16 are declared; a string array that declares
  // count 1 in size 12 carries two strings. Unknown type codes are refused here even with size 0.
  const std::vector<MalformedCase> cases = {
      {"size runs past the input",
       {0xFF, 0x00, 0x10, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0, 0, 0, 100}},
      {"declared length beyond input", {0xFF, 0x00, 0x20, 0x00}},
      {"declared length below header", {0xFF, 0x00, 0x02, 0x00}},
      {"declared length above 32767", {0xFF, 0x80, 0x04, 0x00}},
      {"count larger than the pairs", {0xFF, 0x00, 0x04, 0x01}},
      {"bytes left after the pairs", {0xFF, 0x00, 0x06, 0x00, 0xAA, 0xBB}},
      {"type code 30, size 0", {0xFF, 0x00, 0x10, 0x01, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 0}},
      {"type code 75", {0xFF, 0x00, 0x10, 0x01, 0, 0, 0, 1, 0, 0, 0, 75, 0, 0, 0, 0}},
      {"string without NUL",
       {0xFF, 0x00, 0x12, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x2A, 0, 0, 0, 2, 'a', 'b'}},
      {"string of size 0", {0xFF, 0x00, 0x10, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x2A, 0, 0, 0, 0}},
      {"Int of 2 bytes", {0xFF, 0x00, 0x12, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0, 0, 0, 2, 0, 1}},
      {"Short of 3 bytes",
       {0xFF, 0x00, 0x13, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x0C, 0, 0, 0, 3, 0, 1, 2}},
      {"IntArray of 6 bytes",
       {0xFF, 0x00, 0x16, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x3F, 0, 0, 0, 6, 0, 0, 0, 1, 0, 2}},
      {"string array shorter than 4",
       {0xFF, 0x00, 0x12, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x44, 0, 0, 0, 2, 0, 0}},
      {"string array count beyond its size",
       {0xFF, 0x00, 0x18, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x44, 0, 0, 0, 8, 0x40, 0, 0, 0, 0, 0, 0, 0}},
      {"string array string without NUL", {0xFF, 0x00, 0x1A, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x44, 0,
                                           0,    0,    10,   0,    0, 0, 1, 0, 0, 0, 0, 'a',  'b'}},
      {"string array with spare bytes",
       {0xFF, 0x00, 0x1C, 0x01, 0, 0, 0, 1, 0, 0, 0,   0x44, 0,   0,
        0,    12,   0,    0,    0, 1, 0, 0, 0, 0, 'a', 0,    'b', 0}},
      {"pair beyond the declared length",
       {0xFF, 0x00, 0x10, 0x01, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0, 0, 0, 4, 0, 0, 0, 1}},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetPtr set = NewSet();
    // The pair under key 42 shows that a refused decode with a good marker still empties the set.
    TKVSet_PutInt(set.get(), 42, 42);
    EXPECT_EQ(TKVSet_String2KVSet(set.get(), c.wire.data(), static_cast<int32_t>(c.wire.size())),
              TKV_ERR_FORMAT);
    EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
    EXPECT_EQ(TKVSet_GetLength(set.get()), 4u);
    EXPECT_EQ(TKVSet_GetNumElements(set.get()), 0u);
  }
}

// A wrong marker is refused before the set is touched, unlike the malformed inputs above. A
// negative input length is refused the same way.
TEST(TKVSetCodec, AWrongMarkerLeavesTheSetUnchanged) {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 42, 42);
  const Bytes wire = {0xFE, 0x00, 0x04, 0x00};
  EXPECT_EQ(TKVSet_String2KVSet(set.get(), wire.data(), 4), TKV_ERR_FORMAT);
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{42}));
  EXPECT_EQ(TKVSet_String2KVSet(set.get(), wire.data(), -5), TKV_ERR_FORMAT);
  EXPECT_EQ(Keys(set.get()), (std::vector<int32_t>{42}));
}

// 256 pairs do not fit in the one-byte count and are refused. Removing one leaves 255 Byte pairs:
// 4 + 255 * 13 = 3319 bytes.
TEST(TKVSetCodec, SetsBeyondTheLimitsAreNotEncoded) {
  SetPtr many = NewSet();
  for (int32_t key = 0; key < 256; ++key) TKVSet_PutByte(many.get(), key, 0);
  std::vector<uint8_t> buffer(70000);
  EXPECT_EQ(TKVSet_KVSet2String(many.get(), buffer.data(), static_cast<int32_t>(buffer.size())), 0);
  TKVSet_Remove(many.get(), 0);  // 255 pairs: fine
  EXPECT_EQ(TKVSet_KVSet2String(many.get(), buffer.data(), static_cast<int32_t>(buffer.size())),
            static_cast<int32_t>(4 + 255 * 13));

  SetPtr large = NewSet();
  // 32752 bytes give 4 + 12 + 32752 = 32768, which is refused. Putting the same key again with one
  // byte less replaces the pair and gives exactly 32767, which is encoded.
  const std::vector<uint8_t> block(32767 - 16 + 1, 1);  // one byte over 32767
  TKVSet_PutByteArray(large.get(), 1, block.data(), static_cast<int32_t>(block.size()));
  EXPECT_EQ(TKVSet_KVSet2String(large.get(), buffer.data(), static_cast<int32_t>(buffer.size())),
            0);
  TKVSet_PutByteArray(large.get(), 1, block.data(), static_cast<int32_t>(block.size() - 1));
  EXPECT_EQ(TKVSet_KVSet2String(large.get(), buffer.data(), static_cast<int32_t>(buffer.size())),
            32767);
}

// TKVSet_Put stores any type and size, but the encoder refuses three of them: an unknown type with
// bytes, an Int of 3 bytes, and a String of 3 bytes without a NUL.
TEST(TKVSetCodec, ValuesWithoutAValidWireFormAreNotEncoded) {
  uint8_t buffer[64];
  const uint8_t three[3] = {1, 2, 3};
  SetPtr unknown = NewSet();
  TKVSet_Put(unknown.get(), 1, 30, 3, three);
  EXPECT_EQ(TKVSet_KVSet2String(unknown.get(), buffer, sizeof buffer), 0);

  // An unknown type of size 0 still goes out as a 16-byte record: header, key 1, type 0x1E (30)
  // and size 0.
  SetPtr unknownEmpty = NewSet();  // size 0 travels as a bare record
  TKVSet_Put(unknownEmpty.get(), 1, 30, 0, three);
  ASSERT_EQ(TKVSet_KVSet2String(unknownEmpty.get(), buffer, sizeof buffer), 16);
  EXPECT_EQ(Hex(Bytes(buffer, buffer + 16)), "FF 00 10 01 00 00 00 01 00 00 00 1E 00 00 00 00");

  SetPtr oddInt = NewSet();
  TKVSet_Put(oddInt.get(), 1, TKVType_Int, 3, three);
  EXPECT_EQ(TKVSet_KVSet2String(oddInt.get(), buffer, sizeof buffer), 0);

  SetPtr badText = NewSet();
  TKVSet_Put(badText.get(), 1, TKVType_String, 3, three);
  EXPECT_EQ(TKVSet_KVSet2String(badText.get(), buffer, sizeof buffer), 0);
}

}  // namespace
