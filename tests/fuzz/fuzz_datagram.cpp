// Fuzz target: received datagrams through Pak_FromRawPak, every query export
// on the packet, a copy, and the copy encoded again.
//
// The input is the datagram. Pak_FromRawPak's contract is that the buffer
// holds at least 20 octets and as many as the Length field says, so the
// target pads a short input to 20 octets and lowers a Length field that
// claims more than the buffer holds to the buffer's size. A Length above
// 4096 stays: the library must refuse it without reading further.
//
// After Packinterface_end the packet stays the caller's: every query reports
// the same codes, vendor identities, types and octets as before (the vendor
// layouts are kept by the pairs), names answer as not in the dictionary.
//
// Round trip: every attribute that encoding writes as it was received (not
// User-Password, which is hidden again; not a Message-Authenticator, which is
// computed again; not an empty value or type 255, which encoding leaves out)
// comes back in order and octet for octet, under the same code and
// identifier.
//
// Message-Authenticator (type 80): more than one, or one that is not 18
// octets, makes the datagram malformed for the decoder and for the reply
// check's own walk over the attributes, which must agree. A re-encoded packet
// that holds one carries a valid one, and a re-encoded reply passes the
// reply check against the packet it was copied from.
#include <cstring>
#include <utility>
#include <vector>

#include "core/codec.h"
#include "radlink_fuzz_support.h"

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kMaxReceived = 4096;
constexpr uint8_t kUserPassword = 2;
constexpr uint8_t kMessageAuthenticator = 80;

struct WireAttr {
  uint8_t type;
  std::vector<uint8_t> value;
  bool operator==(const WireAttr& other) const {
    return type == other.type && value == other.value;
  }
};

// The attributes within a datagram's Length, as the wire grammar reads them;
// false when one is malformed (a second Message-Authenticator, or one that is
// not 18 octets, included).
bool WireAttrs(const uint8_t* datagram, std::size_t length, std::vector<WireAttr>* out) {
  out->clear();
  std::size_t at = kHeaderSize;
  bool signature = false;
  while (at < length) {
    if (length - at < 2) return false;
    const uint8_t len = datagram[at + 1];
    if (len < 2 || len > length - at) return false;
    if (datagram[at] == kMessageAuthenticator) {
      if (signature || len != 18) return false;
      signature = true;
    }
    out->push_back({datagram[at], std::vector<uint8_t>(datagram + at + 2, datagram + at + len)});
    at += len;
  }
  return true;
}

bool HasSignature(const std::vector<WireAttr>& attrs) {
  for (const WireAttr& attr : attrs)
    if (attr.type == kMessageAuthenticator) return true;
  return false;
}

// The attributes encoding writes unchanged.
std::vector<WireAttr> Unchanged(std::vector<WireAttr> attrs) {
  std::vector<WireAttr> kept;
  for (auto& attr : attrs)
    if (attr.type != kUserPassword && attr.type != kMessageAuthenticator && attr.type != 255 &&
        !attr.value.empty())
      kept.push_back(std::move(attr));
  return kept;
}

void CheckEncodedCopy(const RadPak* received, const std::vector<uint8_t>& datagram,
                      std::size_t length) {
  RadPak* copy = Pak_Copypacket(received);
  FUZZ_CHECK(copy != nullptr);
  FUZZ_CHECK(Pak_GetPacketAttrCount(copy) == Pak_GetPacketAttrCount(received));
  FUZZ_CHECK(std::strcmp(Pak_GetSecret(copy), Pak_GetSecret(received)) == 0);

  std::vector<uint8_t> out(RADLINK_MAX_DATAGRAM);
  int32_t written = -1;
  const int32_t encoded = Pak_CreateRawPak_Buffer(copy, out.data(), &written, -1);
  FUZZ_CHECK(encoded == 0 || encoded == 1);
  if (encoded == 0) {
    FUZZ_CHECK(written >= static_cast<int32_t>(kHeaderSize) && written <= RADLINK_MAX_DATAGRAM);
    const auto size = static_cast<std::size_t>(written);
    FUZZ_CHECK(((std::size_t{out[2]} << 8) | out[3]) == size);
    FUZZ_CHECK(out[0] == datagram[0] && out[1] == datagram[1]);
    std::vector<WireAttr> before, after;
    FUZZ_CHECK(WireAttrs(datagram.data(), length, &before));
    FUZZ_CHECK(WireAttrs(out.data(), size, &after));
    FUZZ_CHECK(Unchanged(before) == Unchanged(after));
    FUZZ_CHECK(HasSignature(before) == HasSignature(after));

    // The Message-Authenticator verifies with the authenticator field it was
    // taken with: zeros for an Accounting-Request, the received one (the
    // "request's") for replies, the datagram's own for every other code.
    const uint8_t code = out[0];
    const bool reply = code == 2 || code == 3 || code == 5;
    uint8_t field[16] = {};
    if (code != 4) std::memcpy(field, reply ? datagram.data() + 4 : out.data() + 4, 16);
    const radlink::MessageAuthenticatorCheck check =
        radlink::CheckMessageAuthenticator(out.data(), size, field, Pak_GetSecret(copy));
    FUZZ_CHECK(check == (HasSignature(after) ? radlink::MessageAuthenticatorCheck::kValid
                                             : radlink::MessageAuthenticatorCheck::kAbsent));
    if (reply) {
      const auto n = static_cast<int32_t>(size);
      FUZZ_CHECK(Pak_CheckReply(out.data(), n, received, 0) == 0);
      FUZZ_CHECK(Pak_CheckReply(out.data(), n, received, 1) == (HasSignature(after) ? 0 : 1));
    }

    // What the library wrote, it reads back.
    out.resize(size);
    RadPak* again = Pak_FromRawPak(out.data(), nullptr);
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(Pak_GetPacketAttrCount(again) == static_cast<int32_t>(after.size()));
    Pak_FreeRadPak(again);
  } else {
    FUZZ_CHECK(written > RADLINK_MAX_DATAGRAM);  // the only refusal without a random source failing
  }
  fuzz::DeleteEverything(copy);
  FUZZ_CHECK(Pak_GetPacketAttrCount(copy) == 0);
  Pak_FreeRadPak(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzz::QuietRadlink();
    Pak_SetDictionaryBuffer(radlink_test::kTestDictionary);
    return Packinterface_init() == 0;
  }();
  FUZZ_CHECK(ready);

  // Exactly the octets the contract requires, so reading past them is seen.
  std::vector<uint8_t> datagram(data, data + size);
  if (datagram.size() < kHeaderSize) datagram.resize(kHeaderSize, 0);
  std::size_t length = (std::size_t{datagram[2]} << 8) | datagram[3];
  if (length <= kMaxReceived && length > datagram.size()) {
    length = datagram.size();
    if (length > kMaxReceived) {
      length = kMaxReceived;
      datagram.resize(length);
    }
    datagram[2] = static_cast<uint8_t>(length >> 8);
    datagram[3] = static_cast<uint8_t>(length);
  }

  // An odd identifier decodes without a secret (the fallback one is used).
  const char* secret = (datagram[1] & 1) ? nullptr : "s3cret";
  RadPak* packet = Pak_FromRawPak(datagram.data(), secret);
  std::vector<WireAttr> wire;
  const bool wellFormed =
      length <= kMaxReceived &&
      WireAttrs(datagram.data(), length < kHeaderSize ? kHeaderSize : length, &wire);
  FUZZ_CHECK((packet != nullptr) == wellFormed);
  // The reply check walks the attributes on its own and agrees.
  if (length >= kHeaderSize && length <= kMaxReceived) {
    const uint8_t zeros[16] = {};
    const radlink::MessageAuthenticatorCheck check =
        radlink::CheckMessageAuthenticator(datagram.data(), length, zeros, "s3cret");
    FUZZ_CHECK((check == radlink::MessageAuthenticatorCheck::kMalformed) == !wellFormed);
    FUZZ_CHECK((check == radlink::MessageAuthenticatorCheck::kAbsent) ==
               (wellFormed && !HasSignature(wire)));
  }
  if (packet == nullptr) return 0;

  FUZZ_CHECK(Pak_GetType(packet) == datagram[0] && Pak_GetId(packet) == datagram[1]);
  FUZZ_CHECK(Pak_GetPacketAttrCount(packet) == static_cast<int32_t>(wire.size()));
  const std::vector<fuzz::IndexedAttr> before = fuzz::QueryEverything(packet);
  CheckEncodedCopy(packet, datagram, length < kHeaderSize ? kHeaderSize : length);

  // The dictionary goes; the packet stays usable.
  Packinterface_end();
  const std::vector<fuzz::IndexedAttr> after = fuzz::QueryEverything(packet);
  FUZZ_CHECK(after.size() == before.size());
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
    FUZZ_CHECK(after[i].code == before[i].code && after[i].vendorId == before[i].vendorId);
    FUZZ_CHECK(after[i].vendorType == before[i].vendorType && after[i].type == before[i].type);
    FUZZ_CHECK(after[i].data == before[i].data);
  }
  std::vector<char> name(RADLINK_NAME_BUFFER), value(RADLINK_NAME_BUFFER);
  for (int32_t i = 0; i < Pak_GetPacketAttrCount(packet); ++i) {
    FUZZ_CHECK(Pak_GetAttr_at_vt(packet, i, name.data(), value.data()) == 0);
    FUZZ_CHECK(std::strcmp(value.data(), "NULL") == 0);
  }
  CheckEncodedCopy(packet, datagram, length < kHeaderSize ? kHeaderSize : length);
  FUZZ_CHECK(Packinterface_init() == 0);
  Pak_FreeRadPak(packet);
  return 0;
}
