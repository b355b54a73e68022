// The two byte forms of a transaction message.
//
//   header       = version sender receiver messageID tranID status
//                  qualifier errorData            ; u32 each, 32 bytes
//   tran-string  = header [set-string]            ; the body, see tkv_codec.cpp
//   framed       = tag:u8 spare:u8 total:u16 tran-string
//
// Numbers are big-endian. `total` is the framed length, 36 + the body's set
// string length. The spare byte is neither written nor read, and readers
// trust the caller's input length over `total`. The address never travels.
// A body that holds pairs travels whole or the writer answers 0; an empty
// body that does not fit is left out, which loses nothing.
#include "byte_reader.h"
#include "tkv_set.h"
#include "tran_info.h"

using msgkit::ByteReader;
using msgkit::ByteWriter;

namespace {

constexpr int32_t kHeaderSize = 32;
constexpr int32_t kFrameSize = 4;

void WriteHeader(ByteWriter& writer, const CTtranInfo& msg) {
  writer.WriteBE32(static_cast<uint32_t>(msg.version));
  writer.WriteBE32(msg.sender);
  writer.WriteBE32(msg.receiver);
  writer.WriteBE32(msg.messageID);
  writer.WriteBE32(static_cast<uint32_t>(msg.tranID));
  writer.WriteBE32(static_cast<uint32_t>(msg.status));
  writer.WriteBE32(static_cast<uint32_t>(msg.qualifier));
  writer.WriteBE32(static_cast<uint32_t>(msg.errorData));
}

// The caller has checked that 32 bytes remain.
void ReadHeader(ByteReader& reader, CTtranInfo& msg) {
  uint32_t field[8] = {};
  for (uint32_t& value : field) reader.ReadBE32(&value);
  msg.version = static_cast<int32_t>(field[0]);
  msg.sender = field[1];
  msg.receiver = field[2];
  msg.messageID = field[3];
  msg.tranID = static_cast<int32_t>(field[4]);
  msg.status = static_cast<int32_t>(field[5]);
  msg.qualifier = static_cast<int32_t>(field[6]);
  msg.errorData = static_cast<int32_t>(field[7]);
}

// Writes the body into what remains of the writer: its length, 0 when an
// empty body does not fit, or -1 when a body with pairs cannot be written.
int32_t WriteBody(ByteWriter& writer, TKVSet& body) {
  const size_t room = writer.Remaining();
  uint8_t* out = nullptr;
  if (room == 0 || !writer.Reserve(room, &out)) return body.IsEmpty() ? 0 : -1;
  const int32_t capacity = room > INT32_MAX ? INT32_MAX : static_cast<int32_t>(room);
  const int32_t written = body.KVSet2String(out, capacity);
  if (written == 0 && !body.IsEmpty()) return -1;
  return written;
}

// Reads the header and the body that follows it.
int32_t ReadMessage(CTtranInfo& msg, const CTtranAddress& from, ByteReader& reader) {
  if (reader.Remaining() < static_cast<size_t>(kHeaderSize))
    return TKV_ERR_PARAM;  // message unchanged
  ReadHeader(reader, msg);
  msg.address = from;
  const size_t rest = reader.Remaining();
  if (rest == 0) {
    msg.messageData->Clear();
    return TKV_OK;
  }
  const uint8_t* body = nullptr;
  reader.ReadSpan(rest, &body);
  return msg.messageData->String2KVSet(body, static_cast<int32_t>(rest));
}

ByteReader ReaderFor(const uint8_t* input, int32_t length) {
  return ByteReader(input, length < 0 ? 0 : static_cast<size_t>(length));
}

}  // namespace

int32_t CTtranInfo::ToString(uint8_t* buffer, int32_t capacity) {
  if (capacity < kHeaderSize) return 0;
  ByteWriter writer(buffer, static_cast<size_t>(capacity));
  WriteHeader(writer, *this);
  const int32_t body = WriteBody(writer, *messageData);
  return body < 0 ? 0 : kHeaderSize + body;
}

int32_t CTtranInfo::ToFramedString(uint8_t tag, uint8_t* buffer, int32_t capacity) {
  if (capacity < kFrameSize + kHeaderSize) return 0;
  ByteWriter writer(buffer, static_cast<size_t>(capacity));
  uint8_t* spare = nullptr;
  uint8_t* total = nullptr;
  writer.WriteU8(tag);
  writer.Reserve(1, &spare);  // left as the caller had it
  writer.Reserve(2, &total);
  WriteHeader(writer, *this);
  const int32_t body = WriteBody(writer, *messageData);
  if (body < 0) return 0;
  const int32_t length = kFrameSize + kHeaderSize + body;
  ByteWriter(total, 2).WriteBE16(static_cast<uint16_t>(length));
  return length;
}

int32_t CTtranInfo::FromString(const CTtranAddress& from, const uint8_t* input, int32_t length) {
  ByteReader reader = ReaderFor(input, length);
  return ReadMessage(*this, from, reader);
}

int32_t CTtranInfo::FromFramedString(const CTtranAddress& from, const uint8_t* input,
                                     int32_t length) {
  ByteReader reader = ReaderFor(input, length);
  // The tag, the spare byte and the framed length are not examined.
  if (!reader.Skip(kFrameSize)) return TKV_ERR_PARAM;
  return ReadMessage(*this, from, reader);
}
