// Transaction messages: fields, copying and swapping, and both byte forms.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// Fills the 16 bytes with consecutive values starting at first, so AddressOf(100) holds 100
// through 115. Different starting values give addresses that differ in every byte.
CTtranAddress AddressOf(uint8_t first) {
  CTtranAddress address;
  for (uint8_t i = 0; i < 16; ++i) address.bytes[i] = static_cast<uint8_t>(first + i);
  return address;
}

// Compares the whole struct byte for byte.
bool SameAddress(const CTtranAddress& a, const CTtranAddress& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A message whose eight header fields are all different.
MessagePtr HeaderMessage(TKVSet* body = nullptr) {
  // The arguments are sender, receiver, message ID, body, error data, status, transaction ID and
  // qualifier, as the first test confirms with the values 1 to 7. Every field gets its own bytes,
  // so kHeaderBytes shows where each one lands.
  MessagePtr msg(CTtranInfo_Malloc(0x01020304u, 0x05060708u, 0x090A0B0Cu, body, 0x1D1E1F20,
                                   0x15161718, 0x11121314, 0x191A1B1C));
  // 512 is also what a new message already has, so the header bytes do not rest on that default.
  CTtranInfo_SetVersion(msg.get(), 0x00000200);
  return msg;
}

// The fields are big-endian and in a different order from Malloc's arguments. Version 0x200
// becomes 00 00 02 00, and errorData, passed fifth, is written last.
const Bytes kHeaderBytes = {
    0x00, 0x00, 0x02, 0x00,  // [0:4)   version
    0x01, 0x02, 0x03, 0x04,  // [4:8)   sender
    0x05, 0x06, 0x07, 0x08,  // [8:12)  receiver
    0x09, 0x0A, 0x0B, 0x0C,  // [12:16) messageID
    0x11, 0x12, 0x13, 0x14,  // [16:20) tranID
    0x15, 0x16, 0x17, 0x18,  // [20:24) status
    0x19, 0x1A, 0x1B, 0x1C,  // [24:28) qualifier
    0x1D, 0x1E, 0x1F, 0x20,  // [28:32) errorData
};

TEST(TranInfo, NewMessageHasVersion512AZeroAddressAndAnEmptyBody) {
  MessagePtr msg(CTtranInfo_Malloc(1, 2, 3, nullptr, 4, 5, 6, 7));
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(CTtranInfo_GetVersion(msg.get()), 512);
  EXPECT_EQ(CTtranInfo_GetSender(msg.get()), 1u);
  EXPECT_EQ(CTtranInfo_GetReceiver(msg.get()), 2u);
  EXPECT_EQ(CTtranInfo_GetMessageID(msg.get()), 3u);
  EXPECT_EQ(CTtranInfo_GetErrorData(msg.get()), 4);
  EXPECT_EQ(CTtranInfo_GetStatus(msg.get()), 5);
  EXPECT_EQ(CTtranInfo_GetTranID(msg.get()), 6);
  EXPECT_EQ(CTtranInfo_GetQualifier(msg.get()), 7);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(msg.get()), CTtranAddress{}));
  ASSERT_NE(CTtranInfo_GetMessageData(msg.get()), nullptr);
  EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(msg.get())), 1);
  // The length of its transaction string: header plus the empty set string.
  EXPECT_EQ(CTtranInfo_GetLength(msg.get()), 36);
  // When there is room, TranInfo2String writes exactly GetLength bytes.
  uint8_t buffer[64];
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, sizeof buffer),
            CTtranInfo_GetLength(msg.get()));
}

TEST(TranInfo, MallocCopiesTheGivenSetAndTheCallerKeepsIt) {
  SetPtr body = NewSet();
  TKVSet_PutInt(body.get(), 1, 1);
  TKVSet_PutInt(body.get(), 2, 2);
  MessagePtr msg = HeaderMessage(body.get());
  // The message holds its own copy of body with the pairs in reversed order, while the caller's
  // set keeps its order. Each int pair adds 16 bytes, as 32 + 4 + 2 * 16 shows.
  EXPECT_EQ(Keys(CTtranInfo_GetMessageData(msg.get())), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Keys(body.get()), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(CTtranInfo_GetLength(msg.get()), 32 + 4 + 2 * 16);
}

TEST(TranInfo, SettersAndGettersTouchOneFieldEach) {
  // Each field is set to a negative or high-bit value to show it is kept whole and apart from the
  // others.
  MessagePtr msg = NewMessage();
  CTtranInfo_SetVersion(msg.get(), -1);
  CTtranInfo_SetSender(msg.get(), 0xFFFFFFFEu);
  CTtranInfo_SetReceiver(msg.get(), 0x80000000u);
  CTtranInfo_SetMessageID(msg.get(), 0x80200D03u);
  CTtranInfo_SetTranID(msg.get(), -2);
  CTtranInfo_SetStatus(msg.get(), -3);
  CTtranInfo_SetQualifier(msg.get(), -4);
  CTtranInfo_SetErrorData(msg.get(), -5);
  CTtranInfo_SetAddress(msg.get(), AddressOf(100));
  EXPECT_EQ(CTtranInfo_GetVersion(msg.get()), -1);
  EXPECT_EQ(CTtranInfo_GetSender(msg.get()), 0xFFFFFFFEu);
  EXPECT_EQ(CTtranInfo_GetReceiver(msg.get()), 0x80000000u);
  EXPECT_EQ(CTtranInfo_GetMessageID(msg.get()), 0x80200D03u);
  EXPECT_EQ(CTtranInfo_GetTranID(msg.get()), -2);
  EXPECT_EQ(CTtranInfo_GetStatus(msg.get()), -3);
  EXPECT_EQ(CTtranInfo_GetQualifier(msg.get()), -4);
  EXPECT_EQ(CTtranInfo_GetErrorData(msg.get()), -5);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(msg.get()), AddressOf(100)));
}

TEST(TranInfo, TransactionStringIsTheHeaderThenTheBody) {
  MessagePtr msg = HeaderMessage();
  TKVSet_PutInt(CTtranInfo_GetMessageData(msg.get()), 0x00200C03, 5);
  std::vector<uint8_t> buffer(100, 0xEE);
  // Returns 52, the 32-byte header plus the body's 20-byte set string. Every byte after that keeps
  // its 0xEE fill.
  ASSERT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer.data(), 100), 52);
  const Bytes body = {0xFF, 0x00, 0x14, 0x01, 0x00, 0x20, 0x0C, 0x03, 0x00, 0x00,
                      0x00, 0x0D, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05};  // [32:52)
  EXPECT_EQ(Hex(Bytes(buffer.begin(), buffer.begin() + 52)), Hex(Concat({kHeaderBytes, body})));
  EXPECT_EQ(buffer[52], 0xEE);
  EXPECT_EQ(CTtranInfo_GetLength(msg.get()), 52);
}

TEST(TranInfo, ABodyWithPairsIsNeverDroppedSilently) {
  MessagePtr msg = HeaderMessage();
  TKVSet_PutInt(CTtranInfo_GetMessageData(msg.get()), 1, 5);
  uint8_t buffer[64];
  // Every capacity below the full 52 bytes returns 0 rather than a header without its body. The
  // framed form needs 4 more bytes for its frame, so its limits move up by 4.
  for (int32_t capacity = 0; capacity < 52; ++capacity) {
    SCOPED_TRACE(capacity);
    EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, capacity), 0);
    EXPECT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 7, buffer, capacity + 4), 0);
  }
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, 52), 52);
  EXPECT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 7, buffer, 56), 56);
  // A body that cannot be encoded at all is refused the same way.
  const uint8_t odd[3] = {1, 2, 3};
  // After this pair is added, neither form writes anything even with 64 bytes of room.
  TKVSet_Put(CTtranInfo_GetMessageData(msg.get()), 2, 30, 3, odd);
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, sizeof buffer), 0);
  EXPECT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 7, buffer, sizeof buffer), 0);
}

TEST(TranInfo, AnEmptyBodyThatDoesNotFitIsLeftOut) {
  MessagePtr msg = HeaderMessage();
  uint8_t buffer[64];
  // With an empty body, fewer than 32 bytes gives 0. From 32 to 35 bytes gives the 32-byte header
  // alone, and 36 bytes gives the header and empty set string. A negative capacity gives 0.
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, 31), 0);
  for (int32_t capacity = 32; capacity < 36; ++capacity) {
    EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, capacity), 32);
  }
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, 36), 36);
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer, -1), 0);

  std::memset(buffer, 0xAB, sizeof buffer);
  // 35 bytes cannot hold frame plus header, so nothing is written, not even the tag. 39 bytes
  // holds frame plus header and returns 36. The frame is tag 7, a byte left as it was, then the
  // written length 0x24, 36, in two big-endian bytes.
  EXPECT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 7, buffer, 35), 0);
  EXPECT_EQ(buffer[0], 0xAB);
  EXPECT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 7, buffer, 39), 36);
  EXPECT_EQ(Hex(Bytes(buffer, buffer + 4)), "07 AB 00 24");
}

TEST(TranInfo, FramedStringOfAnEmptyBody) {
  MessagePtr msg = HeaderMessage();
  std::vector<uint8_t> buffer(48, 0xAB);
  // 48 bytes takes all 40: 4 for the frame, 32 for the header and 4 for the empty set string. The
  // frame's length counts all 40 bytes, frame included, and byte 40 keeps its fill.
  ASSERT_EQ(CTtranInfo_TranInfo2HString(msg.get(), 7, buffer.data(), 48), 40);
  const Bytes expected = Concat({{0x07, 0xAB, 0x00, 0x28},  // [0:4)  tag, untouched byte, length 40
                                 kHeaderBytes,              // [4:36) header
                                 {0xFF, 0x00, 0x04, 0x00}});  // [36:40) empty set string
  EXPECT_EQ(Hex(Bytes(buffer.begin(), buffer.begin() + 40)), Hex(expected));
  EXPECT_EQ(buffer[40], 0xAB);
  EXPECT_EQ(CTtranInfo_TranInfo2String(msg.get(), buffer.data(), 48), 36);
}

TEST(TranInfo, ReadingAStringOfHeaderOnly) {
  MessagePtr msg = NewMessage();
  TKVSet_PutInt(CTtranInfo_GetMessageData(msg.get()), 1, 1);
  // 31 bytes is less than a header, so the call answers TKV_ERR_PARAM and the sender, address and
  // body all stay as they were.
  EXPECT_EQ(CTtranInfo_String2TranInfo(msg.get(), AddressOf(1), kHeaderBytes.data(), 31),
            TKV_ERR_PARAM);
  EXPECT_EQ(CTtranInfo_GetSender(msg.get()), 0x00200005u);  // unchanged
  EXPECT_FALSE(SameAddress(CTtranInfo_GetAddress(msg.get()), AddressOf(1)));
  EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(msg.get())), 0);

  // Exactly 32 bytes is accepted. The header fields and the given address are taken, and the body
  // is emptied because no set string follows.
  ASSERT_EQ(CTtranInfo_String2TranInfo(msg.get(), AddressOf(1), kHeaderBytes.data(), 32), TKV_OK);
  EXPECT_EQ(CTtranInfo_GetVersion(msg.get()), 0x200);
  EXPECT_EQ(CTtranInfo_GetSender(msg.get()), 0x01020304u);
  EXPECT_EQ(CTtranInfo_GetReceiver(msg.get()), 0x05060708u);
  EXPECT_EQ(CTtranInfo_GetMessageID(msg.get()), 0x090A0B0Cu);
  EXPECT_EQ(CTtranInfo_GetTranID(msg.get()), 0x11121314);
  EXPECT_EQ(CTtranInfo_GetStatus(msg.get()), 0x15161718);
  EXPECT_EQ(CTtranInfo_GetQualifier(msg.get()), 0x191A1B1C);
  EXPECT_EQ(CTtranInfo_GetErrorData(msg.get()), 0x1D1E1F20);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(msg.get()), AddressOf(1)));
  EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(msg.get())), 1);
}

TEST(TranInfo, WritingAndReadingBackReversesTheBody) {
  MessagePtr sent = HeaderMessage();
  TKVSet* body = CTtranInfo_GetMessageData(sent.get());
  TKVSet_PutInt(body, 1, 10);
  TKVSet_PutString(body, 2, "two");
  // Sized from GetLength so that TranInfo2String fills the buffer exactly.
  std::vector<uint8_t> wire(static_cast<size_t>(CTtranInfo_GetLength(sent.get())));
  ASSERT_EQ(CTtranInfo_TranInfo2String(sent.get(), wire.data(), static_cast<int32_t>(wire.size())),
            static_cast<int32_t>(wire.size()));
  const std::vector<uint8_t> before = wire;

  MessagePtr received = NewMessage();
  // The received body lists its pairs as {1, 2}, the reverse of the sent body. The input bytes
  // stay as they were, so they can be read again.
  ASSERT_EQ(CTtranInfo_String2TranInfo(received.get(), AddressOf(9), wire.data(),
                                       static_cast<int32_t>(wire.size())),
            TKV_OK);
  EXPECT_EQ(wire, before);  // the input is only read
  EXPECT_EQ(Keys(CTtranInfo_GetMessageData(received.get())), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(CTtranInfo_GetTranID(received.get()), 0x11121314);

  // The same bytes can be read again, or forwarded, after a first read.
  MessagePtr again = NewMessage();
  ASSERT_EQ(CTtranInfo_String2TranInfo(again.get(), AddressOf(9), wire.data(),
                                       static_cast<int32_t>(wire.size())),
            TKV_OK);
  int32_t value = 0;
  ASSERT_EQ(TKVSet_GetInt(CTtranInfo_GetMessageData(again.get()), 1, &value), TKV_OK);
  EXPECT_EQ(value, 10);
}

TEST(TranInfo, FramedStringReadsWhateverTheFirstFourBytesSay) {
  MessagePtr sent = HeaderMessage();
  TKVSet_PutInt(CTtranInfo_GetMessageData(sent.get()), 1, 10);
  std::vector<uint8_t> wire(56);
  // The first four bytes are the frame. Overwriting them with a tag and a length that match
  // nothing still lets all 56 bytes be read, so their content is not checked.
  ASSERT_EQ(CTtranInfo_TranInfo2HString(sent.get(), 3, wire.data(), 56), 56);
  wire[0] = 0x99;
  wire[1] = 0x98;
  wire[2] = 0xFF;  // a nonsense framed length
  wire[3] = 0x01;
  MessagePtr received = NewMessage();
  ASSERT_EQ(CTtranInfo_HString2TranInfo(received.get(), AddressOf(5), wire.data(), 56), TKV_OK);
  EXPECT_EQ(CTtranInfo_GetMessageID(received.get()), 0x090A0B0Cu);
  EXPECT_EQ(Keys(CTtranInfo_GetMessageData(received.get())), (std::vector<int32_t>{1}));
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(received.get()), AddressOf(5)));

  // 35 bytes is the frame plus 31, less than a header, so the call answers TKV_ERR_PARAM and the
  // address from the last read stays. 36 bytes carries the header alone, which is accepted and
  // empties the body.
  EXPECT_EQ(CTtranInfo_HString2TranInfo(received.get(), AddressOf(6), wire.data(), 35),
            TKV_ERR_PARAM);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(received.get()), AddressOf(5)));
  ASSERT_EQ(CTtranInfo_HString2TranInfo(received.get(), AddressOf(6), wire.data(), 36), TKV_OK);
  EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(received.get())), 1);
}

TEST(TranInfo, EveryTruncationOfATransactionStringIsRefusedCleanly) {
  MessagePtr sent = HeaderMessage();
  TKVSet* body = CTtranInfo_GetMessageData(sent.get());
  TKVSet_PutInt(body, 1, 10);
  TKVSet_PutString(body, 2, "two");
  const auto full = static_cast<size_t>(CTtranInfo_GetLength(sent.get()));
  std::vector<uint8_t> framed(full + 4);
  ASSERT_EQ(CTtranInfo_TranInfo2HString(sent.get(), 1, framed.data(),
                                        static_cast<int32_t>(framed.size())),
            static_cast<int32_t>(framed.size()));
  // Every shorter length is tried in both forms. Below 32 bytes answers TKV_ERR_PARAM, and exactly
  // 32 is a header alone and succeeds. Anything between cuts the body short and answers
  // TKV_ERR_FORMAT.
  for (size_t length = 0; length < full; ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> plain(framed.begin() + 4,
                                     framed.begin() + 4 + static_cast<std::ptrdiff_t>(length));
    const std::vector<uint8_t> boxed(framed.begin(),
                                     framed.begin() + 4 + static_cast<std::ptrdiff_t>(length));
    const int32_t expected = length < 32 ? TKV_ERR_PARAM : length == 32 ? TKV_OK : TKV_ERR_FORMAT;
    MessagePtr a = NewMessage();
    // For length 0, plain is empty and its data() may be null, so a pointer into framed is passed
    // instead.
    EXPECT_EQ(CTtranInfo_String2TranInfo(a.get(), AddressOf(0),
                                         plain.empty() ? framed.data() : plain.data(),
                                         static_cast<int32_t>(length)),
              expected);
    MessagePtr b = NewMessage();
    EXPECT_EQ(CTtranInfo_HString2TranInfo(b.get(), AddressOf(0), boxed.data(),
                                          static_cast<int32_t>(length + 4)),
              expected);
    // The header is taken only from 32 bytes on, and the fresh message's body stays empty in every
    // case.
    EXPECT_EQ(CTtranInfo_GetSender(a.get()), length < 32 ? 0x00200005u : 0x01020304u);
    EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(a.get())), 1);
  }
}

TEST(TranInfo, AMalformedBodyKeepsTheNewHeaderAndEmptiesTheBody) {
  Bytes wire = Concat({kHeaderBytes, {0xFF, 0x00, 0x10, 0x01}});  // a pair announced, none there
  MessagePtr msg = NewMessage();
  TKVSet_PutInt(CTtranInfo_GetMessageData(msg.get()), 1, 1);
  EXPECT_EQ(CTtranInfo_String2TranInfo(msg.get(), AddressOf(3), wire.data(),
                                       static_cast<int32_t>(wire.size())),
            TKV_ERR_FORMAT);
  // Decoding the body fails after the header and address have been taken, and the old body is
  // emptied.
  EXPECT_EQ(CTtranInfo_GetSender(msg.get()), 0x01020304u);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(msg.get()), AddressOf(3)));
  EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(msg.get())), 1);

  wire[32] = 0x00;  // not a set string at all: the body stays
  TKVSet_PutInt(CTtranInfo_GetMessageData(msg.get()), 1, 1);
  EXPECT_EQ(CTtranInfo_String2TranInfo(msg.get(), AddressOf(3), wire.data(),
                                       static_cast<int32_t>(wire.size())),
            TKV_ERR_FORMAT);
  // A body not starting with 0xFF leaves the previous body in place. This is the same split as
  // GetKVSet on a byte array that is not a set string.
  EXPECT_EQ(Keys(CTtranInfo_GetMessageData(msg.get())), (std::vector<int32_t>{1}));
}

TEST(TranInfo, CopyTakesHeaderAddressAndAReversedBody) {
  MessagePtr src = HeaderMessage();
  CTtranInfo_SetAddress(src.get(), AddressOf(40));
  TKVSet_PutInt(CTtranInfo_GetMessageData(src.get()), 1, 1);
  TKVSet_PutInt(CTtranInfo_GetMessageData(src.get()), 2, 2);
  MessagePtr dst = NewMessage();
  TKVSet_PutInt(CTtranInfo_GetMessageData(dst.get()), 99, 99);
  // Copy overwrites dst's header and address and replaces its body with a copy of src's. So dst's
  // pair 99 is gone, the keys come out reversed from src's {2, 1}, and the messages keep separate
  // sets.
  CTtranInfo_Copy(dst.get(), src.get());
  EXPECT_EQ(CTtranInfo_GetSender(dst.get()), 0x01020304u);
  EXPECT_EQ(CTtranInfo_GetQualifier(dst.get()), 0x191A1B1C);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(dst.get()), AddressOf(40)));
  EXPECT_EQ(Keys(CTtranInfo_GetMessageData(dst.get())), (std::vector<int32_t>{1, 2}));
  EXPECT_NE(CTtranInfo_GetMessageData(dst.get()), CTtranInfo_GetMessageData(src.get()));
}

TEST(TranInfo, SwappingTwiceRestoresBothMessages) {
  MessagePtr a = HeaderMessage();
  CTtranInfo_SetAddress(a.get(), AddressOf(1));
  MessagePtr b = NewMessage();
  CTtranInfo_SetAddress(b.get(), AddressOf(2));
  TKVSet* bodyA = CTtranInfo_GetMessageData(a.get());
  TKVSet* bodyB = CTtranInfo_GetMessageData(b.get());
  // Swap exchanges the header fields, the address and the body pointers themselves, so swapping
  // twice gives each message back its own set.
  CTtranInfo_Swap(a.get(), b.get());
  EXPECT_EQ(CTtranInfo_GetSender(a.get()), 0x00200005u);
  EXPECT_EQ(CTtranInfo_GetSender(b.get()), 0x01020304u);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(a.get()), AddressOf(2)));
  EXPECT_EQ(CTtranInfo_GetMessageData(a.get()), bodyB);
  CTtranInfo_Swap(a.get(), b.get());
  EXPECT_EQ(CTtranInfo_GetSender(a.get()), 0x01020304u);
  EXPECT_TRUE(SameAddress(CTtranInfo_GetAddress(a.get()), AddressOf(1)));
  EXPECT_EQ(CTtranInfo_GetMessageData(a.get()), bodyA);
  EXPECT_EQ(CTtranInfo_GetMessageData(b.get()), bodyB);
}

TEST(TranInfo, SwapKVSetExchangesOnlyTheBodies) {
  MessagePtr a = HeaderMessage();
  MessagePtr b = NewMessage();
  TKVSet* bodyA = CTtranInfo_GetMessageData(a.get());
  TKVSet* bodyB = CTtranInfo_GetMessageData(b.get());
  // Only the body pointers change hands, and each message keeps its own header, as the senders
  // show.
  CTtranInfo_SwapKVSet(a.get(), b.get());
  EXPECT_EQ(CTtranInfo_GetMessageData(a.get()), bodyB);
  EXPECT_EQ(CTtranInfo_GetMessageData(b.get()), bodyA);
  EXPECT_EQ(CTtranInfo_GetSender(a.get()), 0x01020304u);
  EXPECT_EQ(CTtranInfo_GetSender(b.get()), 0x00200005u);
}

}  // namespace
