// Fuzz target: transaction strings and framed transaction strings through
// CTtranInfo_String2TranInfo and CTtranInfo_HString2TranInfo, then written
// again with CTtranInfo_TranInfo2String and CTtranInfo_TranInfo2HString.
//
// The same input is read both ways. Whatever is read is written again into a
// buffer of exactly CTtranInfo_GetLength (plus the frame), read back and
// compared: same header, same address, and the body's pairs reversed (a
// decoded set lists its pairs in reverse input order). A body that does not
// decode leaves the header set and the body empty.
#include <memory>

#include "msgkit_fuzz_support.h"

namespace {

using fuzz::Pair;

constexpr int32_t kHeaderSize = 32;
constexpr int32_t kFrameSize = 4;

struct MsgDeleter {
  void operator()(CTtranInfo* msg) const { CTtranInfo_Free(msg); }
};
using MsgPtr = std::unique_ptr<CTtranInfo, MsgDeleter>;

MsgPtr NewMessage() {
  MsgPtr msg(CTtranInfo_Malloc(1, 2, 3, nullptr, 4, 5, 6, 7));
  FUZZ_CHECK(msg != nullptr);
  return msg;
}

struct Header {
  int32_t version, tranID, status, qualifier, errorData;
  uint32_t sender, receiver, messageID;
  bool operator==(const Header& o) const {
    return version == o.version && tranID == o.tranID && status == o.status &&
           qualifier == o.qualifier && errorData == o.errorData && sender == o.sender &&
           receiver == o.receiver && messageID == o.messageID;
  }
};

Header HeaderOf(const CTtranInfo* msg) {
  return {CTtranInfo_GetVersion(msg),   CTtranInfo_GetTranID(msg),    CTtranInfo_GetStatus(msg),
          CTtranInfo_GetQualifier(msg), CTtranInfo_GetErrorData(msg), CTtranInfo_GetSender(msg),
          CTtranInfo_GetReceiver(msg),  CTtranInfo_GetMessageID(msg)};
}

Header HeaderFrom(const uint8_t* at) {
  uint32_t f[8];
  for (int i = 0; i < 8; ++i)
    f[i] = (uint32_t{at[4 * i]} << 24) | (uint32_t{at[4 * i + 1]} << 16) |
           (uint32_t{at[4 * i + 2]} << 8) | at[4 * i + 3];
  return {static_cast<int32_t>(f[0]),
          static_cast<int32_t>(f[4]),
          static_cast<int32_t>(f[5]),
          static_cast<int32_t>(f[6]),
          static_cast<int32_t>(f[7]),
          f[1],
          f[2],
          f[3]};
}

bool SameAddress(const CTtranAddress& a, const CTtranAddress& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

CTtranAddress AddressFor(uint8_t seed) {
  CTtranAddress address;
  for (std::size_t i = 0; i < sizeof address.bytes; ++i)
    address.bytes[i] = static_cast<uint8_t>(seed + i);
  return address;
}

// Writes msg both ways, reads each back and compares.
void CheckWrittenAgain(CTtranInfo* msg, uint8_t tag) {
  const std::vector<Pair> body = fuzz::Pairs(CTtranInfo_GetMessageData(msg));
  fuzz::CheckReading(CTtranInfo_GetMessageData(msg), body);
  const int32_t length = CTtranInfo_GetLength(msg);
  FUZZ_CHECK(length >= kHeaderSize + 4);

  std::vector<uint8_t> plain(static_cast<std::size_t>(length));
  FUZZ_CHECK(CTtranInfo_TranInfo2String(msg, plain.data(), length) == length);
  FUZZ_CHECK(HeaderFrom(plain.data()) == HeaderOf(msg));
  MsgPtr again = NewMessage();
  const CTtranAddress address = AddressFor(0x40);
  FUZZ_CHECK(CTtranInfo_String2TranInfo(again.get(), address, plain.data(), length) == TKV_OK);
  FUZZ_CHECK(HeaderOf(again.get()) == HeaderOf(msg));
  FUZZ_CHECK(SameAddress(CTtranInfo_GetAddress(again.get()), address));
  FUZZ_CHECK(fuzz::Pairs(CTtranInfo_GetMessageData(again.get())) == fuzz::Reversed(body));
  FUZZ_CHECK(CTtranInfo_GetLength(again.get()) == length);

  // The framed form: the spare octet stays as the caller had it.
  const int32_t framedLength = length + kFrameSize;
  std::vector<uint8_t> framed(static_cast<std::size_t>(framedLength), 0xA5);
  FUZZ_CHECK(CTtranInfo_TranInfo2HString(msg, tag, framed.data(), framedLength) == framedLength);
  FUZZ_CHECK(framed[0] == tag && framed[1] == 0xA5);
  FUZZ_CHECK(((framed[2] << 8) | framed[3]) == (framedLength & 0xFFFF));
  FUZZ_CHECK(std::equal(plain.begin(), plain.end(), framed.begin() + kFrameSize));
  MsgPtr framedAgain = NewMessage();
  FUZZ_CHECK(CTtranInfo_HString2TranInfo(framedAgain.get(), address, framed.data(), framedLength) ==
             TKV_OK);
  FUZZ_CHECK(HeaderOf(framedAgain.get()) == HeaderOf(msg));
  FUZZ_CHECK(fuzz::Pairs(CTtranInfo_GetMessageData(framedAgain.get())) == fuzz::Reversed(body));

  // Too little room: nothing usable, nothing written past the end.
  std::vector<uint8_t> tight(static_cast<std::size_t>(length - 1));
  const int32_t tightWritten = CTtranInfo_TranInfo2String(msg, tight.data(), length - 1);
  FUZZ_CHECK(tightWritten == (body.empty() ? kHeaderSize : 0));

  // Copies and swaps keep header and body.
  MsgPtr copy = NewMessage();
  CTtranInfo_Copy(copy.get(), msg);
  FUZZ_CHECK(HeaderOf(copy.get()) == HeaderOf(msg));
  FUZZ_CHECK(fuzz::Pairs(CTtranInfo_GetMessageData(copy.get())) == fuzz::Reversed(body));
  CTtranInfo_SwapKVSet(copy.get(), again.get());
  FUZZ_CHECK(fuzz::Pairs(CTtranInfo_GetMessageData(copy.get())) == fuzz::Reversed(body));
  CTtranInfo_Swap(copy.get(), framedAgain.get());
  FUZZ_CHECK(HeaderOf(framedAgain.get()) == HeaderOf(msg));
}

// Reads input one way; checks the documented outcome against the input.
void CheckRead(const std::vector<uint8_t>& input, bool framedForm) {
  const int32_t headerAt = framedForm ? kFrameSize : 0;
  const auto length = static_cast<int32_t>(input.size());
  MsgPtr msg = NewMessage();
  const Header before = HeaderOf(msg.get());
  const CTtranAddress address = AddressFor(input.empty() ? 0 : input[0]);
  const int32_t result = framedForm
                             ? CTtranInfo_HString2TranInfo(msg.get(), address, input.data(), length)
                             : CTtranInfo_String2TranInfo(msg.get(), address, input.data(), length);
  if (length < headerAt + kHeaderSize) {
    FUZZ_CHECK(result == TKV_ERR_PARAM);
    FUZZ_CHECK(HeaderOf(msg.get()) == before);
    return;
  }
  FUZZ_CHECK(result == TKV_OK || result == TKV_ERR_FORMAT);
  FUZZ_CHECK(HeaderOf(msg.get()) == HeaderFrom(input.data() + headerAt));
  FUZZ_CHECK(SameAddress(CTtranInfo_GetAddress(msg.get()), address));
  if (result != TKV_OK || length == headerAt + kHeaderSize)
    FUZZ_CHECK(TKVSet_isEmpty(CTtranInfo_GetMessageData(msg.get())) == 1);
  CheckWrittenAgain(msg.get(), input.empty() ? 0 : input[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  // Exactly the input's octets, so reading past them is seen.
  const std::vector<uint8_t> input(data, data + size);
  CheckRead(input, false);
  CheckRead(input, true);
  return 0;
}
