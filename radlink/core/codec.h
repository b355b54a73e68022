// The wire codec: RadPak to RADIUS datagram and back (RFC 2865 section 3,
// RFC 2866 section 3), with authenticators, the Message-Authenticator
// (RFC 3579 section 3.2) and User-Password hiding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rad_pak.h"
#include "core/results.h"

namespace radlink {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kMaxDatagram = 2048;        // what this library sends
constexpr std::size_t kMaxReceivedLength = 4096;  // RFC 2865 upper bound

struct Encoded {
  // kOk; kMalformed (refused), kTooLong or kNoRandom.
  Result status = Result::kMalformed;
  std::vector<uint8_t> datagram;
  std::size_t length = 0;  // octets, or the total reached when it became too long
};

// Encodes packet. An identifier of 1..254 becomes the packet's id first. A
// Message-Authenticator attribute (16 octets, any value) is computed in
// place before the Response or Accounting authenticator; more than one, or
// one of another size, refuses the encoding.
Encoded EncodePacket(RadPak* packet, int32_t identifier);

class ByteWriter;

// The octets pair takes on the wire (type, length, value; a User-Password
// hidden, so padded to 16-octet blocks), or 0 when it cannot be written.
std::size_t EncodedAttrSize(const AttrPair* pair);

// Write one attribute into out: the octet count (EncodedAttrSize), or 0 when
// the pair cannot be written or out has less room; then nothing is written.
// HidePassword writes a User-Password hidden with secret and authenticator.
std::size_t EncodeAttr(const AttrPair* pair, ByteWriter* out);
std::size_t HidePassword(const AttrPair* pair, ByteWriter* out, const std::string& secret,
                         const uint8_t authenticator[16]);

// Reads datagram (exactly size octets, size >= 20 and >= its Length field)
// into packet: 0 all read, 1 an attribute was malformed (more than one
// Message-Authenticator, or one that is not 18 octets, included), -1 bad
// argument.
int32_t DecodePacket(RadPak* packet, const uint8_t* datagram, std::size_t size,
                     const Dictionary* dict);

// True when reply (size octets, its Length within them) carries the Response
// Authenticator for a request with requestAuthenticator and secret.
bool ResponseAuthenticatorValid(const uint8_t* reply, std::size_t size,
                                const uint8_t requestAuthenticator[16], const std::string& secret);

enum class MessageAuthenticatorCheck { kAbsent, kValid, kBad, kMalformed };

// The Message-Authenticator of datagram (size octets, its Length within
// them), taken with headerAuthenticator in the Authenticator field (for a
// reply: the request's authenticator). kMalformed when the attributes do not
// parse, there is more than one, or it is not 18 octets.
MessageAuthenticatorCheck CheckMessageAuthenticator(const uint8_t* datagram, std::size_t size,
                                                    const uint8_t headerAuthenticator[16],
                                                    const std::string& secret);

enum class ReplyVerdict {
  kAnswer,                       // answers the request
  kNotAnswer,                    // identifier, Length or Response Authenticator do not fit
  kMalformed,                    // authentic header, but its attributes are malformed
  kMissingMessageAuthenticator,  // none, and one is required
  kBadMessageAuthenticator,      // one that does not verify
};

struct ReplyCheck {
  ReplyVerdict verdict = ReplyVerdict::kNotAnswer;
  std::size_t length = 0;             // the reply's Length field
  bool messageAuthenticated = false;  // it carried a valid Message-Authenticator
};

// Checks that reply (size octets received) answers request as it was sent
// (its identifier, authenticator and secret): identifier, Length, Response
// Authenticator, and the Message-Authenticator when there is one or when
// requireMessageAuthenticator is set. Comparisons are in constant time.
ReplyCheck CheckReply(const uint8_t* reply, std::size_t size, const RadPak& request,
                      bool requireMessageAuthenticator);

}  // namespace radlink
