// Datagram grammar (all numbers big-endian):
//
//   datagram  = code:1 identifier:1 length:2 authenticator:16 attribute*
//   attribute = type:1 len:1 value:(len - 2)         2 <= len, within length
//
// Encoding writes at most kMaxDatagram octets. Decoding walks attributes only
// within the Length field; an attribute whose length octet is below 2 or
// reaches past Length makes the datagram malformed, and so does more than one
// Message-Authenticator (type 80) or one whose len is not 18.
//
// Message-Authenticator (RFC 3579 section 3.2): HMAC-MD5 keyed with the
// secret over the whole datagram with the attribute's value zeroed and the
// Authenticator field holding the Request Authenticator (Access-Request), 16
// zero octets (Accounting-Request), or the request's authenticator (replies).
// It is computed before the Response or Accounting authenticator, which then
// covers it.
#include "core/codec.h"

#include <cstring>

#include "core/attr_pair.h"
#include "core/byte_io.h"
#include "core/hmac_md5.h"
#include "core/log.h"
#include "core/md5.h"
#include "core/platform.h"
#include "core/secure.h"

namespace radlink {
namespace {

constexpr uint8_t kAccessRequest = 1;
constexpr uint8_t kAccessAccept = 2;
constexpr uint8_t kAccessReject = 3;
constexpr uint8_t kAccountingRequest = 4;
constexpr uint8_t kAccountingResponse = 5;

// MD5(data || secret): the authenticator of RFC 2865/2866.
void DigestWithSecret(const uint8_t* data, std::size_t size, const std::string& secret,
                      uint8_t out[16]) {
  Md5 md5;
  md5.Update(data, size);
  md5.Update(secret.data(), secret.size());
  md5.Final(out);
}

}  // namespace

namespace {

bool Writable(const AttrPair* pair) {
  return pair != nullptr && pair->code >= 0 && pair->code < 255 && !pair->value.empty();
}

// 16-octet blocks of a hidden password, or 0 when it cannot be hidden.
std::size_t PasswordBlocks(const AttrPair* pair) {
  if (pair->length == 0 || pair->length > 128) return 0;
  return (pair->length + 15u) / 16u;
}

}  // namespace

std::size_t EncodedAttrSize(const AttrPair* pair) {
  if (!Writable(pair)) return 0;
  if (pair->code == kUserPassword) {
    const std::size_t blocks = PasswordBlocks(pair);
    return blocks == 0 ? 0 : 2 + 16 * blocks;
  }
  return pair->length > kMaxValueLength ? 0 : pair->length + 2u;
}

std::size_t EncodeAttr(const AttrPair* pair, ByteWriter* out) {
  if (out == nullptr || !Writable(pair) || pair->length > kMaxValueLength) return 0;
  uint8_t* at = nullptr;
  if (!out->Reserve(pair->length + 2u, &at)) return 0;
  at[0] = static_cast<uint8_t>(pair->code);
  at[1] = static_cast<uint8_t>(pair->length + 2);
  std::memcpy(at + 2, pair->value.data(), pair->length);
  return pair->length + 2u;
}

std::size_t HidePassword(const AttrPair* pair, ByteWriter* out, const std::string& secret,
                         const uint8_t authenticator[16]) {
  if (out == nullptr || authenticator == nullptr || !Writable(pair)) return 0;
  const std::size_t blocks = PasswordBlocks(pair);
  uint8_t* at = nullptr;
  if (blocks == 0 || !out->Reserve(2 + 16 * blocks, &at)) return 0;
  uint8_t padded[128];
  std::memcpy(padded, pair->value.data(), pair->length);
  std::memset(padded + pair->length, 0, 16 * blocks - pair->length);
  const uint8_t* chain = authenticator;  // c(0) is the Request Authenticator
  for (std::size_t i = 0; i < blocks; ++i) {
    uint8_t mask[16];
    Md5 md5;
    md5.Update(secret.data(), secret.size());
    md5.Update(chain, 16);
    md5.Final(mask);
    uint8_t* block = at + 2 + 16 * i;
    for (std::size_t k = 0; k < 16; ++k)
      block[k] = static_cast<uint8_t>(padded[16 * i + k] ^ mask[k]);
    SecureWipe(mask, sizeof mask);
    chain = block;
  }
  SecureWipe(padded, 16 * blocks);  // the password in the clear
  at[0] = static_cast<uint8_t>(pair->code);
  at[1] = static_cast<uint8_t>(2 + 16 * blocks);
  return 2 + 16 * blocks;
}

Encoded EncodePacket(RadPak* packet, int32_t identifier) {
  Encoded result;
  if (packet == nullptr) return result;
  if (identifier >= 1 && identifier <= 254) packet->id = static_cast<uint8_t>(identifier);
  if (packet->code == kAccessRequest) {
    if (!platform::SecureRandom(packet->authenticator, sizeof packet->authenticator)) {
      result.status = Result::kNoRandom;
      return result;
    }
  }
  // Each attribute is measured before it is written, so an overflow is seen
  // before anything is written. Only the bytes written are used. The
  // datagram holds no secret in the clear (a password is hidden, the secret
  // only enters the MD5 state), so only a refused encoding's bytes are wiped.
  uint8_t work[kMaxDatagram];
  ByteWriter out(work, sizeof work);
  out.WriteU8(packet->code);
  out.WriteU8(packet->id);
  out.WriteBE16(0);  // Length, set once known
  out.WriteBytes(packet->authenticator, 16);
  std::size_t signatureAt = 0;  // where the Message-Authenticator's value starts
  if (packet->attrs) {
    for (auto* node = packet->attrs->head(); node; node = node->next) {
      const AttrPair* pair = node->payload.get();
      const std::size_t n = EncodedAttrSize(pair);
      if (n == 0) continue;  // a pair that cannot be written is left out
      const std::size_t at = out.position();
      if (pair->code == kMessageAuthenticator) {
        if (signatureAt != 0 || n != 2 + kMessageAuthenticatorSize) {
          LogPrint("This packet(type: %d, id: %d) has a malformed Message-Authenticator!",
                   packet->code, packet->id);
          SecureWipe(work, at);
          return result;
        }
        signatureAt = at + 2;
      }
      if (n > out.remaining()) {
        LogPrint("This packet(type: %d, id: %d) is too long!", packet->code, packet->id);
        SecureWipe(work, at);
        result.status = Result::kTooLong;
        result.length = at + n;
        return result;
      }
      const std::size_t written =
          pair->code == kUserPassword
              ? HidePassword(pair, &out, packet->secret, packet->authenticator)
              : EncodeAttr(pair, &out);
      if (written != n) {  // measured and written disagree: refuse, never send
        SecureWipe(work, out.position());
        return result;
      }
    }
  }
  const std::size_t total = out.position();
  StoreBE16(work + 2, static_cast<uint16_t>(total));
  const uint8_t code = packet->code;
  if (code == kAccountingRequest) std::memset(work + 4, 0, 16);
  if (signatureAt != 0) {
    std::memset(work + signatureAt, 0, kMessageAuthenticatorSize);
    HmacMd5(packet->secret.data(), packet->secret.size(), work, total, work + signatureAt);
  }
  if (code == kAccountingRequest || code == kAccessAccept || code == kAccessReject ||
      code == kAccountingResponse) {
    DigestWithSecret(work, total, packet->secret, packet->authenticator);
    std::memcpy(work + 4, packet->authenticator, 16);
  }
  result.datagram.assign(work, work + total);
  result.length = total;
  result.status = Result::kOk;
  return result;
}

namespace {

// One attribute at the reader's position; false when malformed.
bool DecodeAttr(AttrPair* pair, ByteReader* reader, const Dictionary* dict) {
  uint8_t type, len;
  if (!reader->ReadU8(&type) || !reader->ReadU8(&len)) return false;
  const std::size_t valueLength = static_cast<uint8_t>(len - 2);
  if (valueLength > kMaxValueLength) return false;  // a length octet of 0 or 1
  std::vector<uint8_t> value(valueLength);
  if (!reader->ReadBytes(value.data(), valueLength)) return false;  // reaches past Length
  pair->code = type;
  pair->SetValue(std::move(value));
  pair->dict = dict;
  if (pair->code == kVendorSpecific) {
    ByteReader vendor(pair->value.data(), pair->value.size());
    uint32_t vendorId;
    if (vendor.ReadBE32(&vendorId)) {
      const DictVendorCodeSize* layout = FindVendorCodeSize(dict, static_cast<int32_t>(vendorId));
      if (layout) pair->vendorSize = *layout;
    }
  }
  const DictAttr* entry = PairEntry(pair, dict);
  pair->type = entry ? entry->type : kTypeUndefined;
  return true;
}

}  // namespace

int32_t DecodePacket(RadPak* packet, const uint8_t* datagram, std::size_t size,
                     const Dictionary* dict) {
  if (packet == nullptr || datagram == nullptr) return -1;
  ByteReader reader(datagram, size);
  uint16_t length = 0;
  if (!reader.ReadU8(&packet->code) || !reader.ReadU8(&packet->id) || !reader.ReadBE16(&length) ||
      !reader.ReadBytes(packet->authenticator, 16))
    return 1;
  packet->attrs = std::make_unique<AttrChain>();
  if (length <= kHeaderSize) return 0;
  ByteReader attrs;
  if (!reader.Take(length - kHeaderSize, &attrs)) return 1;
  bool signatureSeen = false;
  while (attrs.remaining() > 0) {
    auto pair = std::make_unique<AttrPair>();
    if (!DecodeAttr(pair.get(), &attrs, dict)) return 1;
    if (pair->code == kMessageAuthenticator) {
      if (signatureSeen || pair->value.size() != kMessageAuthenticatorSize) return 1;
      signatureSeen = true;
    }
    AttachPair(packet, std::move(pair));
  }
  return 0;
}

bool ResponseAuthenticatorValid(const uint8_t* reply, std::size_t size,
                                const uint8_t requestAuthenticator[16], const std::string& secret) {
  ByteReader reader(reply, size);
  uint8_t code, id;
  uint16_t length;
  uint8_t received[16];
  if (!reader.ReadU8(&code) || !reader.ReadU8(&id) || !reader.ReadBE16(&length) ||
      !reader.ReadBytes(received, 16))
    return false;
  if (length < kHeaderSize || length > size) return false;
  ByteReader attrs;
  if (!reader.Take(length - kHeaderSize, &attrs)) return false;
  Md5 md5;
  md5.Update(reply, 4);
  md5.Update(requestAuthenticator, 16);
  md5.Update(attrs.current(), attrs.remaining());
  md5.Update(secret.data(), secret.size());
  uint8_t expected[16];
  md5.Final(expected);
  return ConstantTimeEqual(expected, received, 16);
}

MessageAuthenticatorCheck CheckMessageAuthenticator(const uint8_t* datagram, std::size_t size,
                                                    const uint8_t headerAuthenticator[16],
                                                    const std::string& secret) {
  ByteReader reader(datagram, size);
  uint16_t length;
  if (!reader.Skip(2) || !reader.ReadBE16(&length) || !reader.Skip(16))
    return MessageAuthenticatorCheck::kMalformed;
  if (length < kHeaderSize || length > size) return MessageAuthenticatorCheck::kMalformed;
  ByteReader attrs;
  if (!reader.Take(length - kHeaderSize, &attrs)) return MessageAuthenticatorCheck::kMalformed;
  std::size_t valueAt = 0;
  uint8_t received[kMessageAuthenticatorSize];
  while (attrs.remaining() > 0) {
    uint8_t type, len;
    if (!attrs.ReadU8(&type) || !attrs.ReadU8(&len) || len < 2)
      return MessageAuthenticatorCheck::kMalformed;
    if (type == kMessageAuthenticator) {
      if (valueAt != 0 || len != 2 + kMessageAuthenticatorSize)
        return MessageAuthenticatorCheck::kMalformed;
      valueAt = kHeaderSize + attrs.position();
      if (!attrs.ReadBytes(received, sizeof received)) return MessageAuthenticatorCheck::kMalformed;
    } else if (!attrs.Skip(len - 2u)) {
      return MessageAuthenticatorCheck::kMalformed;
    }
  }
  if (valueAt == 0) return MessageAuthenticatorCheck::kAbsent;
  // The datagram as it was signed: the given authenticator, a zeroed value.
  std::vector<uint8_t> copy(datagram, datagram + length);
  std::memcpy(copy.data() + 4, headerAuthenticator, 16);
  std::memset(copy.data() + valueAt, 0, kMessageAuthenticatorSize);
  uint8_t expected[kMessageAuthenticatorSize];
  HmacMd5(secret.data(), secret.size(), copy.data(), copy.size(), expected);
  return ConstantTimeEqual(expected, received, sizeof expected) ? MessageAuthenticatorCheck::kValid
                                                                : MessageAuthenticatorCheck::kBad;
}

ReplyCheck CheckReply(const uint8_t* reply, std::size_t size, const RadPak& request,
                      bool requireMessageAuthenticator) {
  ReplyCheck check;
  ByteReader reader(reply, size);
  uint8_t code, id;
  uint16_t length;
  if (!reader.ReadU8(&code) || !reader.ReadU8(&id) || !reader.ReadBE16(&length)) return check;
  if (id != request.id) return check;
  if (length < kHeaderSize || length > size) return check;
  if (!ResponseAuthenticatorValid(reply, size, request.authenticator, request.secret)) return check;
  check.length = length;
  switch (CheckMessageAuthenticator(reply, size, request.authenticator, request.secret)) {
    case MessageAuthenticatorCheck::kAbsent:
      check.verdict = requireMessageAuthenticator ? ReplyVerdict::kMissingMessageAuthenticator
                                                  : ReplyVerdict::kAnswer;
      break;
    case MessageAuthenticatorCheck::kValid:
      check.verdict = ReplyVerdict::kAnswer;
      check.messageAuthenticated = true;
      break;
    case MessageAuthenticatorCheck::kBad:
      check.verdict = ReplyVerdict::kBadMessageAuthenticator;
      break;
    case MessageAuthenticatorCheck::kMalformed:
      check.verdict = ReplyVerdict::kMalformed;
      break;
  }
  return check;
}

}  // namespace radlink
