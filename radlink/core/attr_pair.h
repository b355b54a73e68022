// Building attribute pairs from values or from a name and a value text, and
// reading them back as a name and a value text.
//
// Vendor-specific value layout (code 26), all numbers big-endian:
//   vendor number    4 octets
//   vendor type      1 octet when the vendor's codeSize is 1, else 4
//   vendor length    1 octet = codeSize + data length + 1, only for the
//                    standard layout (nonStandard 0)
//   data             the rest
// The whole value holds at most 253 octets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/rad_pak.h"

namespace radlink {

// Appends pair to packet's attributes (creating the chain); 0, or -1 for an
// absent argument.
int32_t AttachPair(RadPak* packet, std::unique_ptr<AttrPair> pair);

// Puts a Message-Authenticator (type 80, 16 zero octets; encoding computes
// it) first among packet's attributes, in place of any it held. 0, or -1 for
// an absent packet.
int32_t PutMessageAuthenticatorFirst(RadPak* packet, const Dictionary* dict);
// Removes every Message-Authenticator of packet (may be null).
void RemoveMessageAuthenticators(RadPak* packet);

// Builders. Each replaces the pair's value; 0, or -1 (nothing usable).
int32_t BuildText(AttrPair* pair, int32_t code, const char* text);
int32_t BuildInteger(AttrPair* pair, int32_t code, uint32_t number);
int32_t BuildAddress(AttrPair* pair, int32_t code, uint32_t address);
int32_t BuildOctets(AttrPair* pair, int32_t code, const uint8_t* octets, int32_t length);
int32_t BuildVendorText(AttrPair* pair, int32_t vendorId, int32_t vendorType, const char* text);
int32_t BuildVendorInteger(AttrPair* pair, int32_t vendorId, int32_t vendorType, uint32_t number);
int32_t BuildVendorAddress(AttrPair* pair, int32_t vendorId, int32_t vendorType, uint32_t address);
int32_t BuildVendorOctets(AttrPair* pair, int32_t vendorId, int32_t vendorType,
                          const uint8_t* octets, int32_t length);

// Builds pair from an attribute name and a value text through pair->dict.
int32_t ParseAttrText(AttrPair* pair, const char* name, const char* valueText);

int32_t VendorHeaderSize(const AttrPair* pair);
int64_t PairVendorId(const AttrPair* pair);    // -1 when not a vendor pair with layout
int64_t PairVendorType(const AttrPair* pair);  // -1 when unknown or the value is too short

// The value after the vendor header (the whole value for a standard pair).
// Empty when the value is shorter than its header.
struct DataPart {
  const uint8_t* data = nullptr;
  std::size_t size = 0;
};
DataPart PairData(const AttrPair* pair);
// The data part read as text: its octets up to the first zero octet.
std::string_view DataText(const DataPart& data);

// The dictionary entry that names the pair, or nullptr.
const DictAttr* PairEntry(const AttrPair* pair, const Dictionary* dict);
// The pair's name from dict (owned by the dictionary), "UnknowAttrName" for a
// vendor pair without layout, or nullptr.
const char* AttrName(const AttrPair* pair, const Dictionary* dict);
// The pair's value as text by the type of its dictionary entry; false when
// there is none. For string entries the text holds the raw octets.
bool AttrValueText(const AttrPair* pair, const Dictionary* dict, std::string* text);

// The n-th pair (counted from 1), or nullptr.
AttrPair* AttrAt(const RadPak* packet, int64_t n);

// Dotted-quad text of a network-order address, as inet_ntoa writes it.
std::string AddressText(const uint8_t octets[4]);
// A text address in network byte order by the rules of inet_addr (all bits
// set when the text is no address); plain "a.b.c.d" is read here directly.
uint32_t AddressFromText(const char* text);

}  // namespace radlink
