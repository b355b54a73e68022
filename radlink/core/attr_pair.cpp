/*
 * Builds, parses and renders the attribute pairs of a packet. A standard pair stores its value
 * bytes as they are. A vendor pair stores a header of vendor id, vendor type and, for standard
 * layouts, a length byte before the data, and records the dictionary layout in vendorSize.
 * PairData strips that header again, PairEntry finds the dictionary entry by vendor id and type or
 * by code, and AttrValueText renders the data through that entry. Pairs hang off the packet's
 * chain and keep a pointer to their own node.
 */
#include "core/attr_pair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_io.h"
#include "core/platform.h"
#include "core/text_lines.h"

namespace radlink {

// The chain is created on first use. The raw pointer is taken before the move empties the
// unique_ptr, and the returned node is stored back into the pair; null packet or pair gives -1.
int32_t AttachPair(RadPak* packet, std::unique_ptr<AttrPair> pair) {
  if (packet == nullptr || pair == nullptr) return -1;
  if (!packet->attrs) packet->attrs = std::make_unique<AttrChain>();
  AttrPair* raw = pair.get();
  raw->node = packet->attrs->Append(std::move(pair));
  return 0;
}

void RemoveMessageAuthenticators(RadPak* packet) {
  if (packet == nullptr || !packet->attrs) return;
  for (auto* node = packet->attrs->head(); node;) {
    // next is saved before Remove because the removed node can no longer be followed.
    auto* next = node->next;
    if (node->payload->code == kMessageAuthenticator) packet->attrs->Remove(node);
    node = next;
  }
}

// Removes every Message-Authenticator and then prepends one whose value is
// kMessageAuthenticatorSize zero bytes. Afterwards the packet holds exactly one, and it comes
// first.
int32_t PutMessageAuthenticatorFirst(RadPak* packet, const Dictionary* dict) {
  if (packet == nullptr) return -1;
  if (!packet->attrs) packet->attrs = std::make_unique<AttrChain>();
  RemoveMessageAuthenticators(packet);
  auto pair = std::make_unique<AttrPair>();
  pair->code = kMessageAuthenticator;
  pair->type = kTypeString;
  pair->SetValue(std::vector<uint8_t>(kMessageAuthenticatorSize, 0));
  pair->dict = dict;
  AttrPair* raw = pair.get();
  raw->node = packet->attrs->Prepend(std::move(pair));
  return 0;
}

namespace {

int32_t SetStandard(AttrPair* pair, int32_t code, int32_t type, const uint8_t* data,
                    std::size_t size) {
  // Sizes above kMaxValueLength are refused before the pair changes.
  if (pair == nullptr || size > kMaxValueLength) return -1;
  pair->SetValue(std::vector<uint8_t>(data, data + size));
  pair->code = code;
  pair->type = type;
  // Clearing vendorSize keeps PairData from skipping a vendor header on a standard pair.
  pair->vendorSize.reset();
  return 0;
}

int32_t SetVendor(AttrPair* pair, int32_t vendorId, int32_t vendorType, int32_t type,
                  const uint8_t* data, std::size_t size) {
  if (pair == nullptr) return -1;
  const DictVendorCodeSize* layout = FindVendorCodeSize(pair->dict, vendorId);
  if (layout == nullptr) return -1;
  // Header is the 4-byte vendor id plus codeSize bytes of type, plus a length byte unless the
  // layout is nonStandard. Example: codeSize 1, standard layout gives 6; value "abc" makes 9 bytes
  // with length byte 1 + 3 + 1 = 5.
  const std::size_t header =
      static_cast<std::size_t>(layout->codeSize) + (layout->nonStandard ? 4u : 5u);
  // Testing size alone first keeps header + size from wrapping.
  if (size > kMaxValueLength || header + size > kMaxValueLength) return -1;
  std::vector<uint8_t> value(header + size);
  StoreBE32(value.data(), static_cast<uint32_t>(vendorId));
  std::size_t pos = 4;
  if (layout->codeSize == 1) {
    value[pos++] = static_cast<uint8_t>(vendorType);
  } else {
    StoreBE32(value.data() + pos, static_cast<uint32_t>(vendorType));
    pos += 4;
  }
  if (layout->nonStandard == 0)
    value[pos++] = static_cast<uint8_t>(static_cast<std::size_t>(layout->codeSize) + size + 1);
  if (size) std::memcpy(value.data() + pos, data, size);
  pair->SetValue(std::move(value));
  // The stored layout is what VendorHeaderSize, PairVendorType and PairData read back later.
  pair->vendorSize = *layout;
  pair->code = kVendorSpecific;
  pair->type = type;
  return 0;
}

const uint8_t* TextBytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

}  // namespace

int32_t BuildText(AttrPair* pair, int32_t code, const char* text) {
  if (text == nullptr) return -1;
  // strlen leaves out the terminating NUL, so a text value is stored without it.
  return SetStandard(pair, code, kTypeText, TextBytes(text), std::strlen(text));
}

int32_t BuildInteger(AttrPair* pair, int32_t code, uint32_t number) {
  uint8_t octets[4];
  StoreBE32(octets, number);
  return SetStandard(pair, code, kTypeInteger, octets, 4);
}

int32_t BuildAddress(AttrPair* pair, int32_t code, uint32_t address) {
  uint8_t octets[4];
  std::memcpy(octets, &address, 4);  // already in network byte order
  return SetStandard(pair, code, kTypeAddress, octets, 4);
}

int32_t BuildOctets(AttrPair* pair, int32_t code, const uint8_t* octets, int32_t length) {
  // Null octets are accepted only with length 0.
  if (length < 0 || (octets == nullptr && length > 0)) return -1;
  return SetStandard(pair, code, kTypeString, octets, static_cast<std::size_t>(length));
}

int32_t BuildVendorText(AttrPair* pair, int32_t vendorId, int32_t vendorType, const char* text) {
  if (text == nullptr) return -1;
  return SetVendor(pair, vendorId, vendorType, kTypeText, TextBytes(text), std::strlen(text));
}

int32_t BuildVendorInteger(AttrPair* pair, int32_t vendorId, int32_t vendorType, uint32_t number) {
  uint8_t octets[4];
  StoreBE32(octets, number);
  return SetVendor(pair, vendorId, vendorType, kTypeInteger, octets, 4);
}

int32_t BuildVendorAddress(AttrPair* pair, int32_t vendorId, int32_t vendorType, uint32_t address) {
  uint8_t octets[4];
  std::memcpy(octets, &address, 4);
  return SetVendor(pair, vendorId, vendorType, kTypeAddress, octets, 4);
}

int32_t BuildVendorOctets(AttrPair* pair, int32_t vendorId, int32_t vendorType,
                          const uint8_t* octets, int32_t length) {
  if (length < 0 || (octets == nullptr && length > 0)) return -1;
  return SetVendor(pair, vendorId, vendorType, kTypeString, octets,
                   static_cast<std::size_t>(length));
}

namespace {
bool AllDigits(const char* text) {
  // An empty string is not a number, so it goes to the named-value lookup instead.
  if (*text == '\0') return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}
}  // namespace

int32_t ParseAttrText(AttrPair* pair, const char* name, const char* valueText) {
  if (pair == nullptr || name == nullptr || valueText == nullptr || pair->dict == nullptr)
    return -1;
  const DictAttr* entry = FindAttrByName(pair->dict, name);
  if (entry == nullptr) return -1;
  pair->type = entry->type;
  // Vendor attributes are built with their vendor id and type; the rest use the dictionary code.
  const bool vendor = IsVendorAttr(entry) == 1;
  const int32_t vendorId = static_cast<int32_t>(entry->vendorId);
  const int32_t vendorType = static_cast<int32_t>(entry->vendorType);
  switch (entry->type) {
    case kTypeText:
    case kTypeString:
      return vendor ? BuildVendorText(pair, vendorId, vendorType, valueText)
                    : BuildText(pair, entry->code, valueText);
    case kTypeInteger: {
      uint32_t number;
      if (AllDigits(valueText)) {
        uint64_t parsed = 0;  // saturates at the largest 32-bit number
        for (const char* c = valueText; *c; ++c) {
          // Capping as soon as the sum passes 32 bits keeps the 64-bit arithmetic from wrapping.
          // Example: "4294967296" passes the limit at its last digit and becomes 4294967295.
          parsed = parsed * 10 + static_cast<uint64_t>(*c - '0');
          if (parsed > 0xFFFFFFFFull) {
            parsed = 0xFFFFFFFFull;
            break;
          }
        }
        number = static_cast<uint32_t>(parsed);
      } else {
        // Non-numeric text must name one of this attribute's dictionary values; an unknown name
        // fails with -1.
        const DictValue* named = FindValueByName(pair->dict, entry, valueText);
        if (named == nullptr) return -1;
        number = static_cast<uint32_t>(named->value);
      }
      return vendor ? BuildVendorInteger(pair, vendorId, vendorType, number)
                    : BuildInteger(pair, entry->code, number);
    }
    case kTypeAddress: {
      const uint32_t address = AddressFromText(valueText);
      return vendor ? BuildVendorAddress(pair, vendorId, vendorType, address)
                    : BuildAddress(pair, entry->code, address);
    }
    default:
      // A time value is not built from text: the pair stays without code and
      // value and never reaches the wire.
      return 0;
  }
}

// codeSize plus 4 for a nonStandard layout, or plus 5 with the length byte; -1 when the pair has
// no layout.
int32_t VendorHeaderSize(const AttrPair* pair) {
  if (pair == nullptr || !pair->vendorSize) return -1;
  return pair->vendorSize->codeSize + (pair->vendorSize->nonStandard ? 4 : 5);
}

int64_t PairVendorId(const AttrPair* pair) {
  if (pair == nullptr || pair->code != kVendorSpecific || !pair->vendorSize) return -1;
  return pair->vendorSize->vendorId;
}

int64_t PairVendorType(const AttrPair* pair) {
  if (pair == nullptr || pair->code != kVendorSpecific || !pair->vendorSize || pair->value.empty())
    return -1;
  ByteReader reader(pair->value.data(), pair->value.size());
  // The vendor type follows the 4-byte vendor id, as one byte when codeSize is 1 and otherwise as
  // 4 big-endian bytes; a value too short to hold it gives -1.
  if (!reader.Skip(4)) return -1;
  if (pair->vendorSize->codeSize == 1) {
    uint8_t type;
    return reader.ReadU8(&type) ? type : -1;
  }
  uint32_t type;
  return reader.ReadBE32(&type) ? static_cast<int64_t>(type) : -1;
}

DataPart PairData(const AttrPair* pair) {
  DataPart part;
  // Null or empty pairs, and vendor pairs whose header is missing or longer than the value, return
  // the default DataPart.
  if (pair == nullptr || pair->value.empty()) return part;
  std::size_t skip = 0;
  if (pair->code == kVendorSpecific) {
    const int32_t header = VendorHeaderSize(pair);
    if (header < 0 || static_cast<std::size_t>(header) > pair->value.size()) return part;
    skip = static_cast<std::size_t>(header);
  }
  part.data = pair->value.data() + skip;
  part.size = pair->value.size() - skip;
  return part;
}

std::string_view DataText(const DataPart& data) {
  if (data.data == nullptr) return {};
  const char* chars = reinterpret_cast<const char*>(data.data);
  // The text ends at the first NUL within the size, or covers the whole size when there is none.
  const void* zero = std::memchr(chars, 0, data.size);
  return std::string_view(
      chars, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chars) : data.size);
}

const DictAttr* PairEntry(const AttrPair* pair, const Dictionary* dict) {
  if (pair == nullptr) return nullptr;
  // Vendor pairs are looked up by vendor id and type, and they fail when either can't be read;
  // other pairs are looked up by code.
  if (pair->code == kVendorSpecific) {
    const int64_t vendorId = PairVendorId(pair);
    const int64_t vendorType = PairVendorType(pair);
    if (vendorId < 0 || vendorType < 0) return nullptr;
    return FindAttrByVendor(dict, static_cast<int32_t>(vendorId),
                            static_cast<uint32_t>(vendorType));
  }
  return FindAttrByCode(dict, pair->code);
}

const char* AttrName(const AttrPair* pair, const Dictionary* dict) {
  if (pair == nullptr) return nullptr;
  // A vendor pair with no recorded layout gets this fixed name; any other pair that has no entry
  // gives nullptr.
  if (pair->code == kVendorSpecific && PairVendorId(pair) == -1) return "UnknowAttrName";
  const DictAttr* entry = PairEntry(pair, dict);
  return entry ? entry->name.c_str() : nullptr;
}

uint32_t AddressFromText(const char* text) {
  // Four decimal parts of 0..255 without leading zeros (a leading zero would
  // make a part octal) and nothing after them: inet_addr's answer for these
  // is plain. Everything else goes to the platform's inet_addr.
  uint8_t octets[4];
  const char* c = text;
  for (int part = 0; c != nullptr && part < 4; ++part) {
    if (part > 0 && *c++ != '.') return platform::InetAddr(text);
    // Each part must start with a digit, and "0" is allowed only alone: "01" is sent to InetAddr.
    if (*c < '0' || *c > '9' || (c[0] == '0' && c[1] >= '0' && c[1] <= '9'))
      return platform::InetAddr(text);
    unsigned value = 0;
    int digits = 0;
    for (; *c >= '0' && *c <= '9' && digits < 4; ++c, ++digits)
      value = value * 10 + static_cast<unsigned>(*c - '0');
    if (digits > 3 || value > 255) return platform::InetAddr(text);
    octets[part] = static_cast<uint8_t>(value);
  }
  if (c == nullptr || *c != '\0') return platform::InetAddr(text);
  uint32_t address;
  std::memcpy(&address, octets, 4);  // network byte order: the octets as written
  return address;
}

std::string AddressText(const uint8_t octets[4]) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
  return text;
}

bool AttrValueText(const AttrPair* pair, const Dictionary* dict, std::string* text) {
  // text is cleared first and must not be null; false means an unknown attribute, data too short
  // for its type, or an empty String.
  text->clear();
  const DictAttr* entry = PairEntry(pair, dict);
  if (entry == nullptr) return false;
  const DataPart data = PairData(pair);
  switch (entry->type) {
    case kTypeText:
      text->assign(DataText(data));
      return true;
    case kTypeString:
      if (data.size == 0) return false;
      // String copies every byte, NULs included, while Text stops at the first NUL.
      text->assign(reinterpret_cast<const char*>(data.data), data.size);
      return true;
    case kTypeInteger: {
      if (data.size < 4) return false;
      // Only the first 4 bytes are read, big-endian and signed. A matching named value is shown
      // instead of the number.
      const int32_t number = static_cast<int32_t>(LoadBE32(data.data));
      const DictValue* named = FindValueByNumber(dict, entry, number);
      if (named) {
        *text = named->name;
      } else {
        text->assign(std::to_string(number));
      }
      return true;
    }
    case kTypeAddress:
      if (data.size < 4) return false;
      *text = AddressText(data.data);
      return true;
    default:
      return false;
  }
}

AttrPair* AttrAt(const RadPak* packet, int64_t n) {
  // Positions count from 1; n below 1 or past the last pair gives nullptr.
  if (packet == nullptr || !packet->attrs || n < 1) return nullptr;
  int64_t i = 1;
  for (auto* node = packet->attrs->head(); node; node = node->next, ++i)
    if (i == n) return node->payload.get();
  return nullptr;
}

}  // namespace radlink
