// The set string: the byte form of a TKVSet.
//
//   set-string = marker:u8 (0xFF) length:u16 count:u8 pair{count}
//   pair       = key:u32 type:u32 size:u32 value:byte{size}
//   value      = raw        ; None, Byte, String (NUL within), ByteArray
//              | u16{size/2} ; Short, UShort and their arrays
//              | u32{size/4} ; all other numbers, floats as their bits
//              | m:u32 slot:u32{m} (char* NUL){m}   ; StringArray
//
// Every number is big-endian. `length` counts the whole string, header
// included, and is below 32768; `count` is at most 255. Slots of a
// StringArray are written as zeros and skipped on reading. The decoder
// checks the header, every size, every type and the final position against
// this grammar, reads only through ByteReader, and never writes into its
// input.
#include <climits>
#include <cstring>

#include "byte_order.h"
#include "byte_reader.h"
#include "memory.h"
#include "string_array.h"
#include "tkv_pair.h"
#include "tkv_set.h"
#include "tkv_types.h"

using msgkit::ByteReader;
using msgkit::ByteWriter;
using msgkit::ValueKind;

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr size_t kHeaderSize = 4;
constexpr size_t kPairHeaderSize = 12;
constexpr size_t kMaxSetStringLength = 32767;

void WriteHeader(uint8_t* header, size_t length, uint8_t count) {
  ByteWriter writer(header, kHeaderSize);
  writer.WriteU8(kMarker);
  writer.WriteBE16(static_cast<uint16_t>(length));
  writer.WriteU8(count);
}

// Writes the value of a pair that ValueFitsType accepted, in wire order.
void WriteValue(ByteWriter& writer, const TKVPair& pair) {
  const uint8_t* bytes = msgkit::ValueBytes(&pair);
  switch (msgkit::KindOf(pair.type)) {
    case ValueKind::Raw:
    case ValueKind::Text:
      writer.WriteBytes(bytes, pair.size);
      break;
    case ValueKind::Numbers16:
      for (uint32_t at = 0; at < pair.size; at += 2)
        writer.WriteBE16(msgkit::LoadHost16(bytes + at));
      break;
    case ValueKind::Numbers32:
      for (uint32_t at = 0; at < pair.size; at += 4)
        writer.WriteBE32(msgkit::LoadHost32(bytes + at));
      break;
    case ValueKind::StringBlock: {
      const uint32_t m = msgkit::LoadHost32(bytes);
      const size_t slots = static_cast<size_t>(m) * msgkit::kStringSlotWidth;
      writer.WriteBE32(m);
      writer.WriteZeros(slots);  // never leak our addresses onto the wire
      writer.WriteBytes(bytes + 4 + slots, pair.size - 4 - slots);
      break;
    }
    case ValueKind::NoEncoding:
      break;  // size 0: nothing to write
  }
}

// Fills `pair` (created with the wire size) from its wire value, which
// WireValueFitsType accepted.
void ReadValue(const uint8_t* wire, TKVPair& pair) {
  ByteReader reader(wire, pair.size);
  ByteWriter out(msgkit::ValueBytes(&pair), pair.size);
  uint8_t* item = nullptr;
  switch (msgkit::KindOf(pair.type)) {
    case ValueKind::Raw:
    case ValueKind::Text:
    case ValueKind::NoEncoding:
      out.WriteBytes(wire, pair.size);
      break;
    case ValueKind::Numbers16:
      for (uint16_t value = 0; reader.ReadBE16(&value) && out.Reserve(2, &item);)
        msgkit::StoreHost16(item, value);
      break;
    case ValueKind::Numbers32:
      for (uint32_t value = 0; reader.ReadBE32(&value) && out.Reserve(4, &item);)
        msgkit::StoreHost32(item, value);
      break;
    case ValueKind::StringBlock: {
      uint32_t m = 0;
      reader.ReadBE32(&m);
      out.Reserve(4, &item);
      msgkit::StoreHost32(item, m);
      const uint8_t* rest = nullptr;
      const size_t restSize = reader.Remaining();
      reader.ReadSpan(restSize, &rest);
      out.WriteBytes(rest, restSize);  // slots are rebound below
      msgkit::BindStringTable(msgkit::ValueBytes(&pair), pair.size);
      break;
    }
  }
}

// The wire value as the in-memory validator sees it: the StringArray count
// is the only number a check needs in host order.
bool WireValueFitsType(int32_t type, const uint8_t* wire, uint32_t size) {
  if (msgkit::KindOf(type) == ValueKind::NoEncoding) return false;
  if (msgkit::KindOf(type) != ValueKind::StringBlock)
    return msgkit::ValueFitsType(type, wire, size);
  ByteReader reader(wire, size);
  uint32_t m = 0;
  return reader.ReadBE32(&m) && msgkit::StringsFillBlock(m, wire, size);
}

}  // namespace

int32_t TKVSet::KVSet2String(uint8_t* buffer, int32_t capacity) {
  if (capacity < static_cast<int32_t>(kHeaderSize)) return 0;
  ByteWriter writer(buffer, static_cast<size_t>(capacity));
  uint8_t* header = nullptr;
  writer.Reserve(kHeaderSize, &header);

  unsigned written = 0;
  bool encodable = true;
  for (cursor = head.next; cursor != &tail && encodable; cursor = cursor->next) {
    const TKVPair& pair = *cursor;
    if (writer.Remaining() < kPairHeaderSize || writer.Remaining() - kPairHeaderSize < pair.size) {
      encodable = false;  // a pair that does not fit: refuse, write nothing usable
      break;
    }
    encodable = msgkit::ValueFitsType(pair.type, msgkit::ValueBytes(&pair), pair.size);
    if (!encodable) break;
    writer.WriteBE32(static_cast<uint32_t>(pair.key));
    writer.WriteBE32(static_cast<uint32_t>(pair.type));
    writer.WriteBE32(pair.size);
    WriteValue(writer, pair);
    ++written;
  }

  const size_t position = writer.Position();
  // The counters wrap; a set whose wrapped counters disagree with what was
  // written (over 255 pairs, over 65535 bytes) has no valid set string.
  const bool consistent = encodable && written <= 255 && written == count && position == length &&
                          position <= kMaxSetStringLength;
  if (!consistent) {
    WriteHeader(header, kHeaderSize, 0);
    return 0;
  }
  WriteHeader(header, position, static_cast<uint8_t>(written));
  return static_cast<int32_t>(position);
}

int32_t TKVSet::String2KVSet(const uint8_t* input, int32_t inputLength) {
  ByteReader reader(input, inputLength < 0 ? 0 : static_cast<size_t>(inputLength));
  uint8_t marker = 0;
  if (!reader.ReadU8(&marker) || marker != kMarker) return TKV_ERR_FORMAT;  // set unchanged

  // Decoded aside, so the input may even be a value of this very set.
  TKVSet decoded;
  uint16_t declaredLength = 0;
  uint8_t declaredCount = 0;
  ByteReader pairs(nullptr, 0);
  bool valid = reader.ReadBE16(&declaredLength) && reader.ReadU8(&declaredCount) &&
               declaredLength >= kHeaderSize && declaredLength <= kMaxSetStringLength &&
               reader.Split(declaredLength - kHeaderSize, &pairs);
  for (unsigned i = 0; valid && i < declaredCount; ++i) {
    uint32_t key = 0, type = 0, size = 0;
    const uint8_t* wire = nullptr;
    valid = pairs.ReadBE32(&key) && pairs.ReadBE32(&type) && pairs.ReadBE32(&size) &&
            pairs.ReadSpan(size, &wire) &&
            WireValueFitsType(static_cast<int32_t>(type), wire, size);
    if (!valid) break;
    TKVPair* pair =
        msgkit::CreateUnfilledPair(static_cast<int32_t>(key), static_cast<int32_t>(type), size);
    if (pair == nullptr) {
      Clear();
      return TKV_ERR_MEMORY;
    }
    if (size != 0) ReadValue(wire, *pair);
    decoded.InsertFront(pair);
  }
  // Every declared byte must belong to a declared pair.
  if (valid && pairs.Remaining() != 0) valid = false;
  if (!valid) {
    Clear();
    return TKV_ERR_FORMAT;
  }
  TakePairsFrom(decoded);
  return TKV_OK;
}

int32_t TKVSet::PutNested(int32_t key, TKVSet& other) {
  // The nested value is the other set's string plus one spare byte.
  const size_t size = static_cast<size_t>(other.length) + 1;
  auto* block = static_cast<uint8_t*>(msgkit::AllocateBytes(size));
  if (block == nullptr) return TKV_ERR_MEMORY;
  const int32_t written = other.KVSet2String(block, static_cast<int32_t>(size - 1));
  int32_t result = TKV_ERR_FORMAT;
  if (written > 0) {
    block[written] = 0;  // the spare byte
    result = PutValue(key, TKVType_ByteArray, block, static_cast<uint32_t>(written) + 1);
  }
  msgkit::ReleaseBytes(block);
  return result;
}
