/*
 * Holds one process-wide dictionary and builds the packet operations on it. Init loads the
 * dictionary from the text set by SetDictionaryBuffer, and End frees it. Each Add* call makes a
 * fresh pair bound to that dictionary, fills it with a standard or vendor builder chosen by the
 * attribute code, and attaches it to the packet. CreateRaw encodes a packet into the caller's
 * buffer, FromRaw decodes a datagram into a new packet the caller owns, and CheckReply checks an
 * answer against its request.
 */
#include "core/packet_interface.h"

#include <cstring>
#include <memory>

#include "core/attr_pair.h"
#include "core/byte_io.h"
#include "core/codec.h"
#include "core/log.h"
#include "core/secret_mask.h"

namespace radlink {
namespace packet_interface {
namespace {

// Unguarded by design: Init, End and SetDictionaryBuffer run while no other
// packet-interface call runs.
std::unique_ptr<Dictionary> interfaceDictionary;
// Only the pointer is kept, not the text, so the caller's buffer must stay alive until Init has
// read it.
const char* dictionaryBuffer = "";

}  // namespace

// Null before a successful Init and after End; callers then pass this null on to the builders and
// the masking code.
const Dictionary* InterfaceDictionary() {
  return interfaceDictionary.get();
}

int32_t Init() {
  // A loaded dictionary is kept, so a buffer set later takes effect only after End and a new Init.
  if (interfaceDictionary) return 0;
  auto dict = std::make_unique<Dictionary>();
  // The dictionary is published only after a full load, so a failed load leaves the interface
  // unloaded and a later Init tries again.
  if (LoadDictionaryText(dict.get(), dictionaryBuffer) != 0) {
    LogPrint("Can't read radius dictionary file!\n");
    FreeDictionary(dict.get());
    return -1;
  }
  interfaceDictionary = std::move(dict);
  return 0;
}

int32_t End() {
  if (interfaceDictionary) {
    // Pairs already built still hold this pointer in dict, which is read only while a pair is
    // being built.
    FreeDictionary(interfaceDictionary.get());
    interfaceDictionary.reset();
  }
  return 0;
}

void SetDictionaryBuffer(const char* text) {
  dictionaryBuffer = text;
}
const char* GetDictionaryBuffer() {
  return dictionaryBuffer;
}

const char* VersionInfo() {
  return "1.1 alpha23 Creation date: " __DATE__ " " __TIME__;
}

// 0 only for exactly 1.1; 1 for major 1 with a lower minor (1,0 gives 1); -1 for any other major
// or a higher minor (1,2 gives -1).
int32_t VerCheck(int32_t major, int32_t minor) {
  if (major != 1) return -1;
  if (minor == 1) return 0;
  return minor < 1 ? 1 : -1;
}

namespace {

// The pair records the dictionary current when it is created, which is null if Init has not
// succeeded.
std::unique_ptr<AttrPair> NewPair() {
  auto pair = std::make_unique<AttrPair>();
  pair->dict = interfaceDictionary.get();
  return pair;
}

// Code 26 selects the vendor builder with vendorId and vendorType. Any other code uses the
// standard builder and ignores both vendor arguments. When the builder fails, the call returns -1
// and the unattached pair is destroyed.
template <typename Standard, typename Vendor>
int32_t AddTyped(RadPak* packet, int32_t code, Standard standard, Vendor vendor) {
  if (packet == nullptr) return -1;
  auto pair = NewPair();
  const int32_t built = code == kVendorSpecific ? vendor(pair.get()) : standard(pair.get());
  if (built != 0) return -1;
  if (AttachPair(packet, std::move(pair)) != 0) {
    LogPrint("Pak_AddAttr_text: add attribute pair Error!\n");
    return -1;
  }
  return 0;
}

}  // namespace

int32_t AddText(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                const char* text) {
  // A null packet is refused later, in AddTyped; only the text is checked here.
  if (text == nullptr) return -1;
  return AddTyped(
      packet, code, [&](AttrPair* p) { return BuildText(p, code, text); },
      [&](AttrPair* p) { return BuildVendorText(p, vendorId, vendorType, text); });
}

int32_t AddInt(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType, uint32_t value) {
  return AddTyped(
      packet, code, [&](AttrPair* p) { return BuildInteger(p, code, value); },
      [&](AttrPair* p) { return BuildVendorInteger(p, vendorId, vendorType, value); });
}

int32_t AddAddr(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                uint32_t address) {
  return AddTyped(
      packet, code, [&](AttrPair* p) { return BuildAddress(p, code, address); },
      [&](AttrPair* p) { return BuildVendorAddress(p, vendorId, vendorType, address); });
}

int32_t AddOctets(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                  const uint8_t* octets, int32_t length) {
  // A negative length is refused before any builder runs; a length of zero passes through.
  if (octets == nullptr || length < 0) return -1;
  return AddTyped(
      packet, code, [&](AttrPair* p) { return BuildOctets(p, code, octets, length); },
      [&](AttrPair* p) { return BuildVendorOctets(p, vendorId, vendorType, octets, length); });
}

int32_t AddByName(RadPak* packet, const char* name, const char* valueText) {
  if (packet == nullptr || name == nullptr || valueText == nullptr) return -1;
  auto pair = NewPair();
  // The failure message passes the name and the value through the masking rules. For example, name
  // "User-Password" logs the value as "********".
  if (ParseAttrText(pair.get(), name, valueText) != 0) {
    LogPrint("Pak_AddAttr_at_vt: ERR %s %s !!! \n",
             MaskSecrets(name, interfaceDictionary.get()).c_str(),
             ShownValue(name, valueText, interfaceDictionary.get()).c_str());
    return -1;
  }
  if (AttachPair(packet, std::move(pair)) != 0) {
    LogPrint("Pak_AddAttr_at_vt: add attribute pair Error!\n");
    return -1;
  }
  return 0;
}

int32_t AddMessageAuthenticator(RadPak* packet) {
  return PutMessageAuthenticatorFirst(packet, interfaceDictionary.get());
}

// Every encoding failure returns 1. *length is set to the datagram's size only for kTooLong and is
// left untouched otherwise.
int32_t CreateRaw(RadPak* packet, uint8_t* buffer, int32_t* length, int32_t identifier) {
  if (packet == nullptr || buffer == nullptr || length == nullptr) return -1;
  const Encoded encoded = EncodePacket(packet, identifier);
  if (encoded.status != Result::kOk) {
    if (encoded.status == Result::kTooLong) *length = static_cast<int32_t>(encoded.length);
    return 1;
  }
  std::memcpy(buffer, encoded.datagram.data(), encoded.length);
  *length = static_cast<int32_t>(encoded.length);
  return 0;
}

RadPak* FromRaw(const uint8_t* datagram, const char* secret) {
  if (datagram == nullptr) return nullptr;
  // The caller's octets hold the whole datagram as its Length field says;
  // Length is read from the header before anything else.
  const uint16_t length = LoadBE16(datagram + 2);
  if (length > kMaxReceivedLength) return nullptr;
  // A Length below the header size is raised to kHeaderSize, so the decoder is always given at
  // least a full header.
  const std::size_t size = length < kHeaderSize ? kHeaderSize : length;
  // The packet takes secret, or the fallback when secret is null or empty. If decoding fails, the
  // packet is destroyed and its secret wiped.
  auto packet = NewRadPak(secret);
  if (DecodePacket(packet.get(), datagram, size, interfaceDictionary.get()) != 0) return nullptr;
  // Ownership passes to the caller as a raw pointer.
  return packet.release();
}

int32_t CheckReply(const uint8_t* reply, int32_t length, const RadPak* request,
                   int32_t requireMessageAuthenticator) {
  if (reply == nullptr || request == nullptr || length < static_cast<int32_t>(kHeaderSize))
    return -1;
  const ReplyCheck check = radlink::CheckReply(reply, static_cast<std::size_t>(length), *request,
                                               requireMessageAuthenticator != 0);
  // Only a kAnswer verdict gives 0; every other verdict gives 1.
  return check.verdict == ReplyVerdict::kAnswer ? 0 : 1;
}

}  // namespace packet_interface
}  // namespace radlink
