// The wire codec: RadPak to RADIUS datagram and back (RFC 2865 section 3,
// RFC 2866 section 3), with authenticators and User-Password hiding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rad_pak.h"

namespace radlink {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kMaxDatagram = 2048;        // what this library sends
constexpr std::size_t kMaxReceivedLength = 4096;  // RFC 2865 upper bound

enum class EncodeStatus { kOk, kRefused, kTooLong, kNoRandom };

struct Encoded {
  EncodeStatus status = EncodeStatus::kRefused;
  std::vector<uint8_t> datagram;
  std::size_t length = 0;  // octets, or the total reached when it became too long
};

// Encodes packet. An identifier of 1..254 becomes the packet's id first.
Encoded EncodePacket(RadPak* packet, int32_t identifier);

// Writes one attribute (type, length, value) into out (at least 255 octets);
// the octet count, or 0 when the pair cannot be written.
std::size_t EncodeAttr(const AttrPair* pair, uint8_t* out);
std::size_t HidePassword(const AttrPair* pair, uint8_t* out, const std::string& secret,
                         const uint8_t authenticator[16]);

// Reads datagram (exactly size octets, size >= 20 and >= its Length field)
// into packet: 0 all read, 1 an attribute was malformed, -1 bad argument.
int32_t DecodePacket(RadPak* packet, const uint8_t* datagram, std::size_t size,
                     const Dictionary* dict);

// True when reply (size octets, its Length within them) carries the Response
// Authenticator for a request with requestAuthenticator and secret.
bool ResponseAuthenticatorValid(const uint8_t* reply, std::size_t size,
                                const uint8_t requestAuthenticator[16], const std::string& secret);

}  // namespace radlink
