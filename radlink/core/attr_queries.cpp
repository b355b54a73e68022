/*
 * Answers lookups on a packet's attribute chain: reading the n-th pair that matches a key as text,
 * integer, address or octets, describing a pair by its position, and deleting the n-th pair that
 * matches a key and, for some calls, a value. Every lookup walks from the head through FindNth
 * with a predicate, so index 0 is the earliest appended match. Readers copy the data part, after
 * any vendor header, into caller buffers; deleters unlink and free the node found. The return
 * codes are -1 for an absent argument, 1 for no match or an unreadable value, and 0 for success.
 */
#include "core/attr_queries.h"

#include <cstring>
#include <string>

#include "core/attr_pair.h"
#include "core/byte_io.h"
#include "core/packet_interface.h"

namespace radlink {
namespace queries {
namespace {

// A standard pair matches on code alone. A vendor pair needs both its vendor number and its vendor
// type to be readable (non-negative) and equal to the key's; the types are compared as uint32.
bool MatchesKey(const AttrPair& pair, Key key) {
  if (pair.code != kVendorSpecific) return pair.code == key.code;
  const int64_t vendorId = PairVendorId(&pair);
  const int64_t vendorType = PairVendorType(&pair);
  return vendorId >= 0 && vendorType >= 0 && vendorId == key.vendorId &&
         static_cast<uint32_t>(vendorType) == static_cast<uint32_t>(key.vendorType);
}

// The index-th node (0-based) among those for which accept holds.
template <typename Accept>
AttrChain::Node* FindNth(const RadPak* packet, uint32_t index, Accept accept) {
  // A packet without a chain has no attributes, so every index finds nothing.
  if (!packet->attrs) return nullptr;
  uint32_t seen = 0;
  for (auto* node = packet->attrs->head(); node; node = node->next) {
    if (!accept(*node->payload)) continue;
    // seen counts only accepted nodes, so index 2 returns the third match, however many other
    // nodes lie between.
    if (seen == index) return node;
    ++seen;
  }
  return nullptr;
}

const AttrPair* FindKeyed(const RadPak* packet, Key key, uint32_t index) {
  AttrChain::Node* node =
      FindNth(packet, index, [&](const AttrPair& p) { return MatchesKey(p, key); });
  return node ? node->payload.get() : nullptr;
}

template <typename Accept>
int32_t DeleteNth(RadPak* packet, uint32_t index, Accept accept) {
  if (packet == nullptr) return -1;
  AttrChain::Node* node = FindNth(packet, index, accept);
  if (node == nullptr) return 1;
  packet->attrs->Remove(node);
  return 0;
}

// capacity must be at least 1. At most capacity-1 octets are copied and a zero always follows, so
// a 600-character text in 512 octets keeps 511 characters.
void CopyTerminated(char* out, const std::string& text, std::size_t capacity) {
  const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

int32_t GetText(const RadPak* packet, Key key, uint32_t index, char* text) {
  if (packet == nullptr || text == nullptr) return -1;
  // Cleared first so that text is empty on a miss.
  text[0] = '\0';
  const AttrPair* pair = FindKeyed(packet, key, index);
  if (pair == nullptr) return 1;
  // DataText stops at the first zero octet, so the data "ab\0c" yields "ab".
  const std::string_view value = DataText(PairData(pair));
  if (!value.empty()) std::memcpy(text, value.data(), value.size());
  text[value.size()] = '\0';
  return 0;
}

int32_t GetInt(const RadPak* packet, Key key, uint32_t index, uint32_t* value) {
  if (packet == nullptr || value == nullptr) return -1;
  *value = 0;
  const AttrPair* pair = FindKeyed(packet, key, index);
  if (pair == nullptr) return 1;
  const DataPart data = PairData(pair);
  ByteReader reader(data.data, data.size);
  // The first four octets are read big-endian, so 00 00 01 2C gives 300; a shorter data part
  // returns 1 and value stays 0.
  return reader.ReadBE32(value) ? 0 : 1;
}

int32_t GetAddress(const RadPak* packet, Key key, uint32_t index, uint32_t* address) {
  if (packet == nullptr || address == nullptr) return -1;
  const AttrPair* pair = FindKeyed(packet, key, index);
  if (pair == nullptr) return 1;
  const DataPart data = PairData(pair);
  if (data.size < 4) return 1;
  // Unlike the other readers, address is left untouched when nothing is found.
  std::memcpy(address, data.data, 4);  // stays in network byte order
  return 0;
}

int32_t GetOctets(const RadPak* packet, Key key, uint32_t index, uint8_t* buffer,
                  uint32_t* length) {
  if (packet == nullptr || buffer == nullptr || length == nullptr) return -1;
  buffer[0] = 0;
  *length = 0;
  const AttrPair* pair = FindKeyed(packet, key, index);
  if (pair == nullptr) return 1;
  const DataPart data = PairData(pair);
  if (data.size) std::memcpy(buffer, data.data, data.size);
  // A zero is written after the data, so buffer needs room for size + 1 octets.
  buffer[data.size] = 0;
  *length = static_cast<uint32_t>(data.size);
  return 0;
}

int32_t GetByIndex(const RadPak* packet, int32_t index, uint32_t* code, uint32_t* vendorId,
                   uint32_t* vendorType, uint32_t* type, uint8_t* buffer, uint32_t* length) {
  if (!packet || !code || !vendorId || !vendorType || !type || !buffer || !length) return -1;
  *code = *vendorId = *vendorType = *type = *length = 0;
  buffer[0] = 0;
  // A negative index finds nothing and returns 1 with every output zeroed.
  if (index < 0) return 1;
  AttrChain::Node* node =
      FindNth(packet, static_cast<uint32_t>(index), [](const AttrPair&) { return true; });
  if (node == nullptr) return 1;
  const AttrPair* pair = node->payload.get();
  *code = static_cast<uint32_t>(pair->code);
  *vendorId = static_cast<uint32_t>(PairVendorId(pair));
  *vendorType = static_cast<uint32_t>(PairVendorType(pair));
  *type = static_cast<uint32_t>(pair->type);
  const DataPart data = PairData(pair);
  if (data.size) std::memcpy(buffer, data.data, data.size);
  buffer[data.size] = 0;
  *length = static_cast<uint32_t>(data.size);
  // For an integer pair the first four octets are rewritten in host byte order, while length still
  // counts the raw size.
  if (pair->type == kTypeInteger && data.size >= 4) {
    const uint32_t host = LoadBE32(data.data);
    std::memcpy(buffer, &host, 4);
  }
  return 0;
}

int32_t GetNameAndValue(const RadPak* packet, int32_t index, char* name, char* value) {
  if (packet == nullptr || name == nullptr || value == nullptr) return -1;
  constexpr std::size_t kCapacity = 512;
  const Dictionary* dict = packet_interface::InterfaceDictionary();
  // AttrAt counts from 1, hence index + 1; widening to int64 keeps INT32_MAX + 1 from overflowing.
  const AttrPair* pair = index >= 0 ? AttrAt(packet, int64_t{index} + 1) : nullptr;
  const char* attrName = pair ? AttrName(pair, dict) : nullptr;
  // Both outputs are filled up to 512 octets; "NULL" stands in for a missing name or value text,
  // and the call still returns 0.
  CopyTerminated(name, attrName ? attrName : "NULL", kCapacity);
  std::string text;
  if (pair && AttrValueText(pair, dict, &text)) {
    CopyTerminated(value, text, kCapacity);
  } else {
    CopyTerminated(value, "NULL", kCapacity);
  }
  return 0;
}

int32_t CompareType(Key a, Key b) {
  // Compares all three fields as given, so two standard keys that differ only in vendorId are
  // unequal.
  return a.code == b.code && a.vendorId == b.vendorId && a.vendorType == b.vendorType ? 1 : 0;
}

int32_t DeleteByIndex(RadPak* packet, int32_t index) {
  if (packet == nullptr) return -1;
  if (index < 0) return 1;
  // Accepting every pair makes index a plain position counted from 0.
  return DeleteNth(packet, static_cast<uint32_t>(index), [](const AttrPair&) { return true; });
}

int32_t DeleteByCode(RadPak* packet, Key key, uint32_t index) {
  return DeleteNth(packet, index, [&](const AttrPair& p) { return MatchesKey(p, key); });
}

int32_t DeleteText(RadPak* packet, Key key, const char* text, uint32_t index) {
  if (text == nullptr) return -1;
  const std::string_view wanted(text);
  return DeleteNth(packet, index, [&](const AttrPair& p) {
    // Only text-typed pairs qualify, compared up to the first zero octet, so a stored "abc\0x"
    // matches "abc".
    return MatchesKey(p, key) && p.type == kTypeText && DataText(PairData(&p)) == wanted;
  });
}

int32_t DeleteInt(RadPak* packet, Key key, uint32_t value, uint32_t index) {
  return DeleteNth(packet, index, [&](const AttrPair& p) {
    if (!MatchesKey(p, key) || p.type != kTypeInteger) return false;
    const DataPart data = PairData(&p);
    // value is given in host order and compared with the big-endian data read back.
    return data.size >= 4 && LoadBE32(data.data) == value;
  });
}

int32_t DeleteAddress(RadPak* packet, Key key, uint32_t address, uint32_t index) {
  return DeleteNth(packet, index, [&](const AttrPair& p) {
    if (!MatchesKey(p, key) || p.type != kTypeAddress) return false;
    const DataPart data = PairData(&p);
    // address is in network order and compared octet by octet with the stored value.
    return data.size >= 4 && std::memcmp(data.data, &address, 4) == 0;
  });
}

int32_t DeleteOctets(RadPak* packet, Key key, const uint8_t* octets, int32_t length,
                     uint32_t index) {
  if (octets == nullptr) return -1;
  return DeleteNth(packet, index, [&](const AttrPair& p) {
    // Only string-typed pairs of exactly length octets qualify; a negative length matches none, so
    // the call returns 1.
    if (!MatchesKey(p, key) || p.type != kTypeString || length < 0) return false;
    const DataPart data = PairData(&p);
    return data.size == static_cast<std::size_t>(length) &&
           (data.size == 0 || std::memcmp(data.data, octets, data.size) == 0);
  });
}

}  // namespace queries
}  // namespace radlink
