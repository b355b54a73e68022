// Datagrams through the exports: authenticators, password hiding, limits and
// the bounded decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hmac_md5.h"
#include "core/md5.h"
#include "radlink.h"
#include "support/packet_ptr.h"
#include "support/test_dictionary.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

using radlink_test::PakPtr;

namespace {

using Bytes = std::vector<uint8_t>;

// Turns each pair of hex digits into one octet. A trailing odd digit is dropped, and a non-hex
// pair makes std::stoi throw.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// RFC 2865 section 7.1: a NAS at 192.168.1.16 sends an Access-Request for
// user nemo on port 3 (secret "xyzzy5461") and gets an Access-Accept.
const char* kRfcRequest =
    "01"
    "00"
    "0038"                              // [0:4)   code 1, id 0, length 56
    "0f403f9473978057bd83d5cb98f4227a"  // [4:20)  Request Authenticator
    "0106"
    "6e656d6f"  // [20:26) User-Name "nemo"
    "0212"
    "0d2439d2f58f442139404b0398571600"  // [26:44) User-Password, hidden
    "0406"
    "c0a80110"  // [44:50) NAS-IP-Address 192.168.1.16
    "0506"
    "00000003";  // [50:56) NAS-Port 3
const char* kRfcAccept =
    "02"
    "00"
    "0026"                              // [0:4)   code 2, id 0, length 38
    "86fe220e7624ba2a1005f6bf9b55e0b2"  // [4:20)  Response Authenticator
    "0606"
    "00000001"  // [20:26) Service-Type Login-User
    "0f06"
    "00000000"  // [26:32) Login-Service Telnet
    "0e06"
    "c0a80103";  // [32:38) Login-IP-Host 192.168.1.3

// Each test runs against the shared test dictionary. SetUp ends any session left open, loads the
// dictionary and initialises; TearDown ends the session and clears the dictionary again.
class Codec : public testing::Test {
 protected:
  void SetUp() override {
    Packinterface_end();
    Pak_SetDictionaryBuffer(radlink_test::kTestDictionary);
    ASSERT_EQ(Packinterface_init(), 0);
  }
  void TearDown() override {
    Packinterface_end();
    Pak_SetDictionaryBuffer("");
  }
  // Encodes into a buffer of RADLINK_MAX_DATAGRAM octets and trims it to the reported length. Any
  // nonzero result gives an empty vector, and the raw result is passed out through result when one
  // is given.
  static Bytes Encode(RadPak* p, int32_t id, int32_t* result = nullptr) {
    Bytes buffer(RADLINK_MAX_DATAGRAM);
    int32_t length = 0;
    const int32_t r = Pak_CreateRawPak_Buffer(p, buffer.data(), &length, id);
    if (result) *result = r;
    buffer.resize(r == 0 ? static_cast<size_t>(length) : 0);
    return buffer;
  }
};

TEST_F(Codec, Rfc2865ExampleDecodesFieldByField) {
  const Bytes request = FromHex(kRfcRequest);
  // The request is decoded with the RFC's secret. Its octets at [4:20) are the Request
  // Authenticator that the reply depends on.
  PakPtr p(Pak_FromRawPak(request.data(), "xyzzy5461"));
  ASSERT_NE(p.get(), nullptr);
  EXPECT_EQ(Pak_GetType(p.get()), 1);
  EXPECT_EQ(Pak_GetId(p.get()), 0);
  EXPECT_EQ(Pak_GetPacketAttrCount(p.get()), 4);
  char text[RADLINK_ATTR_BUFFER];
  ASSERT_EQ(Pak_GetAttr_Text(p.get(), 1, 0, 0, 0, text), 0);
  EXPECT_STREQ(text, "nemo");
  uint8_t octets[RADLINK_ATTR_BUFFER];
  uint32_t length = 0;
  // The User-Password comes back as the 16 hidden octets at [28:44) of the datagram, just after
  // its two header octets, not as the clear password.
  ASSERT_EQ(Pak_GetAttr_Octets(p.get(), 2, 0, 0, 0, octets, &length), 0);
  EXPECT_EQ(Bytes(octets, octets + length), Bytes(request.begin() + 28, request.begin() + 44));
  uint32_t address = 0, port = 0;
  ASSERT_EQ(Pak_GetAttr_Address(p.get(), 4, 0, 0, 0, &address), 0);
  // The address is kept in network order, so its octets in memory are c0 a8 01 10.
  EXPECT_EQ(std::memcmp(&address, "\xc0\xa8\x01\x10", 4), 0);
  ASSERT_EQ(Pak_GetAttr_Int(p.get(), 5, 0, 0, 0, &port), 0);
  EXPECT_EQ(port, 3u);
  char name[RADLINK_NAME_BUFFER], value[RADLINK_NAME_BUFFER];
  // Index 2 counts from 0 in datagram order: User-Name, User-Password, NAS-IP-Address.
  Pak_GetAttr_at_vt(p.get(), 2, name, value);
  EXPECT_STREQ(name, "NAS-IP-Address");
  EXPECT_STREQ(value, "192.168.1.16");

  // The answer: a copy of the request with code 2 and the reply attributes
  // gets the RFC's Response Authenticator and the very same octets.
  PakPtr reply(Pak_Copypacket(p.get()));
  // The copy keeps identifier 0 and the Request Authenticator, which the Response Authenticator
  // covers. Emptying the list drops the request attributes so only the reply attributes go out.
  Pak_EmptyRadPakAttrList(reply.get());
  Pak_SetType(reply.get(), 2);
  ASSERT_EQ(Pak_AddAttr_at_vt(reply.get(), "Service-Type", "Login-User"), 0);
  ASSERT_EQ(Pak_AddAttr_at_vt(reply.get(), "Login-Service", "Telnet"), 0);
  ASSERT_EQ(Pak_AddAttr_at_vt(reply.get(), "Login-IP-Host", "192.168.1.3"), 0);
  // Identifier 0 keeps the copied identifier, so the octets can match the RFC answer exactly.
  EXPECT_EQ(Encode(reply.get(), 0), FromHex(kRfcAccept));
}

// The cases run in order on one packet. 0 keeps the current identifier (3) and 1 to 254 are used
// and stored. 255 or -1 keep whatever the previous case stored, here 7.
TEST_F(Codec, IdentifierRules) {
  PakPtr p(Pak_MallocRadPak("s"));
  Pak_SetType(p.get(), 4);
  Pak_SetId(p.get(), 3);
  const struct {
    int32_t given;
    uint8_t expected;
  } cases[] = {{0, 3}, {7, 7}, {255, 7}, {-1, 7}, {254, 254}, {1, 1}};
  for (const auto& c : cases) {
    const Bytes d = Encode(p.get(), c.given);
    ASSERT_EQ(d.size(), 20u);
    EXPECT_EQ(d[1], c.expected) << c.given;
    EXPECT_EQ(Pak_GetId(p.get()), c.expected) << c.given;
  }
}

// An Access-Request gets a new Request Authenticator on each encode, and it is not all zeros. The
// octets at [2:4) hold the length 20 big-endian.
TEST_F(Codec, AccessRequestsDrawAFreshAuthenticatorEachTime) {
  PakPtr p(Pak_MallocRadPak("s"));
  Pak_SetType(p.get(), 1);
  const Bytes a = Encode(p.get(), 1), b = Encode(p.get(), 1);
  ASSERT_EQ(a.size(), 20u);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[3], 20);
  EXPECT_NE(Bytes(a.begin() + 4, a.end()), Bytes(b.begin() + 4, b.end()));
  EXPECT_NE(Bytes(a.begin() + 4, a.end()), Bytes(16, 0));
}

// The Accounting authenticator must equal MD5 over the datagram with [4:20) zeroed, followed by
// the secret. Decoding and then encoding with identifier 0 must give the same octets.
TEST_F(Codec, AccountingAuthenticatorAndRoundTrip) {
  PakPtr p(Pak_MallocRadPak("acct-secret"));
  Pak_SetType(p.get(), 4);
  ASSERT_EQ(Pak_AddAttr_at_vt(p.get(), "User-Name", "alice"), 0);
  ASSERT_EQ(Pak_AddAttr_Int(p.get(), 5, 0, 0, 12), 0);
  // Vendor 9, vendor type 1 reads back as Cisco-AVPair through the test dictionary.
  ASSERT_EQ(Pak_AddAttr_text(p.get(), 26, 9, 1, "shell:priv-lvl=15"), 0);
  const Bytes d = Encode(p.get(), 42);
  ASSERT_FALSE(d.empty());
  Bytes zeroed = d;
  std::fill(zeroed.begin() + 4, zeroed.begin() + 20, 0);
  zeroed.insert(zeroed.end(), {'a', 'c', 'c', 't', '-', 's', 'e', 'c', 'r', 'e', 't'});
  uint8_t expected[16];
  radlink::Md5::Digest(zeroed.data(), zeroed.size(), expected);
  EXPECT_EQ(Bytes(d.begin() + 4, d.begin() + 20), Bytes(expected, expected + 16));

  PakPtr back(Pak_FromRawPak(d.data(), "acct-secret"));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(Encode(back.get(), 0), d);
  char name[RADLINK_NAME_BUFFER], value[RADLINK_NAME_BUFFER];
  Pak_GetAttr_at_vt(back.get(), 2, name, value);
  EXPECT_STREQ(name, "Cisco-AVPair");
  EXPECT_STREQ(value, "shell:priv-lvl=15");
}

// Hidden passwords round up to a multiple of 16: 1 and 16 octets take 16+2, 17 take 32+2, and 128
// take 128+2. At 129 or 0 octets the add is accepted, but the attribute is left out of the
// datagram, which is then only the header.
TEST_F(Codec, PasswordLengths) {
  const struct {
    size_t length;
    size_t attributeOctets;  // 0: left out
  } cases[] = {{1, 18}, {16, 18}, {17, 34}, {128, 130}, {129, 0}, {0, 0}};
  for (const auto& c : cases) {
    PakPtr p(Pak_MallocRadPak("pw-secret"));
    Pak_SetType(p.get(), 1);
    ASSERT_EQ(Pak_AddAttr_text(p.get(), 2, 0, 0, std::string(c.length, 'p').c_str()), 0);
    const Bytes d = Encode(p.get(), 1);
    EXPECT_EQ(d.size(), 20 + c.attributeOctets) << c.length;
    if (c.attributeOctets) {
      EXPECT_EQ(d[20], 2);
      EXPECT_EQ(d[21], c.attributeOctets);
    }
  }
}

// Eight attributes of 2+253 octets make 20 + 2040 = 2060 octets, past the 2048 limit.
TEST_F(Codec, TooLongPacketsAreRefused) {
  PakPtr p(Pak_MallocRadPak("s"));
  Pak_SetType(p.get(), 4);
  Pak_SetId(p.get(), 9);
  const std::string value(253, 'x');
  // Seven attributes of 255 octets fit; the eighth passes 2048.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(Pak_AddAttr_text(p.get(), 18, 0, 0, value.c_str()), 0);
  Bytes buffer(RADLINK_MAX_DATAGRAM, 0xEE);
  int32_t length = 0;
  CaptureStderr();
  // Refusal returns 1 and writes the message to stderr without a newline. It still sets length to
  // the computed size and leaves the buffer alone.
  EXPECT_EQ(Pak_CreateRawPak_Buffer(p.get(), buffer.data(), &length, 0), 1);
  EXPECT_EQ(GetCapturedStderr(), "This packet(type: 4, id: 9) is too long!");
  EXPECT_EQ(length, 20 + 8 * 255);
  EXPECT_EQ(buffer, Bytes(RADLINK_MAX_DATAGRAM, 0xEE));  // untouched
  // Dropping one attribute brings the size down to 1805, which encodes.
  Pak_DelAttr_ByIndex(p.get(), 0);
  EXPECT_EQ(Pak_CreateRawPak_Buffer(p.get(), buffer.data(), &length, 0), 0);
  EXPECT_EQ(length, 20 + 7 * 255);
}

// Seven 255-octet attributes bring the size to 1805. A last value of 241 adds 243 octets and
// reaches exactly 2048; 242 gives 2049 and is refused.
TEST_F(Codec, ADatagramOfExactlyTheLimitEncodesAndOneOctetMoreDoesNot) {
  // 20 + 7 * 255 + 243 = 2048: the last attribute fills the datagram exactly.
  const struct {
    size_t lastValue;
    int32_t result;
    int32_t length;
  } cases[] = {{241, 0, 2048}, {242, 1, 2049}};
  for (const auto& c : cases) {
    PakPtr p(Pak_MallocRadPak("s"));
    Pak_SetType(p.get(), 4);
    for (int i = 0; i < 7; ++i)
      ASSERT_EQ(Pak_AddAttr_text(p.get(), 18, 0, 0, std::string(253, 'x').c_str()), 0);
    ASSERT_EQ(Pak_AddAttr_text(p.get(), 18, 0, 0, std::string(c.lastValue, 'y').c_str()), 0);
    Bytes buffer(RADLINK_MAX_DATAGRAM);
    int32_t length = 0;
    CaptureStderr();
    EXPECT_EQ(Pak_CreateRawPak_Buffer(p.get(), buffer.data(), &length, 0), c.result) << c.lastValue;
    GetCapturedStderr();
    EXPECT_EQ(length, c.length) << c.lastValue;
    if (c.result == 0) {
      // Offset 1805 is where the last attribute starts, so finding its type octet 18 there shows
      // the attribute was written in full.
      EXPECT_EQ(buffer[2048 - 243], 18);
    }
  }
}

TEST_F(Codec, ReceivedAttributesOfAnyTypeAndVendor) {
  const Bytes d = FromHex(
      "0507001f"
      "00000000000000000000000000000000"  // [0:20)  header, length 31
      "c8030a"                            // [20:23) type 200, one octet
      "1a0b"
      "00000009"
      "0105"
      "6869"
      "7a"  // [23:31) wrong: vendor length says 5
  );
  // Length 31 but the vendor attribute claims 11 octets: it reaches past.
  EXPECT_EQ(Pak_FromRawPak(d.data(), "s"), nullptr);

  const Bytes ok = FromHex(
      "0507001f"
      "00000000000000000000000000000000"  // [0:20)  length 31
      "c8030a"                            // [20:23) type 200, one octet
      "1a08"
      "00000009"
      "0104");  // [23:31) vendor 9, type 1, empty text
  // Here the vendor attribute ends at 31, exactly the Length, and decoding succeeds.
  PakPtr p(Pak_FromRawPak(ok.data(), "s"));
  ASSERT_NE(p.get(), nullptr);
  uint8_t octets[RADLINK_ATTR_BUFFER];
  uint32_t length = 0, code, vendorId, vendorType, type;
  // Type 200 is not in the dictionary, yet it reads back by number as one raw octet; read by index
  // it reports type 0.
  ASSERT_EQ(Pak_GetAttr_Octets(p.get(), 200, 0, 0, 0, octets, &length), 0);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(octets[0], 0x0a);
  ASSERT_EQ(Pak_GetAttr_ByIndex(p.get(), 0, &code, &vendorId, &vendorType, &type, octets, &length),
            0);
  EXPECT_EQ(type, 0u);  // not in the dictionary
  ASSERT_EQ(Pak_GetAttr_ByIndex(p.get(), 1, &code, &vendorId, &vendorType, &type, octets, &length),
            0);
  // The vendor attribute reports code 26 and its vendor fields, with type 1 taken from the
  // dictionary entry for vendor 9, type 1.
  EXPECT_EQ(code, 26u);
  EXPECT_EQ(vendorId, 9u);
  EXPECT_EQ(vendorType, 1u);
  EXPECT_EQ(type, 1u);
}

TEST_F(Codec, MalformedAndShortenedDatagrams) {
  // Its attribute claims a length of 1, shorter than its own two header octets.
  const Bytes lengthOne = FromHex(
      "0201001a"
      "00000000000000000000000000000000"
      "0101"
      "0a0b0c0d");
  EXPECT_EQ(Pak_FromRawPak(lengthOne.data(), "s"), nullptr);
  // Length 0x1001 is 4097. Only the 20-octet header is given, so the refusal has to come from the
  // Length check before any attribute is read.
  const Bytes huge = FromHex(
      "02011001"
      "00000000000000000000000000000000");
  EXPECT_EQ(Pak_FromRawPak(huge.data(), "s"), nullptr);  // Length above 4096

  // Every shorter Length of a valid datagram: a cut inside an attribute is
  // refused, a cut between attributes keeps the whole ones. Each copy is
  // exactly as long as its Length says, so a read past it would be caught.
  const Bytes full = FromHex(kRfcRequest);
  // The ends of the header and of each attribute in kRfcRequest; a cut at the i-th of these keeps
  // i whole attributes.
  const size_t boundaries[] = {20, 26, 44, 50, 56};
  for (size_t cut = 20; cut <= full.size(); ++cut) {
    Bytes shorter(full.begin(), full.begin() + static_cast<long>(cut));
    // Every cut is at most 56, so the high Length octet is 0.
    shorter[2] = 0;
    shorter[3] = static_cast<uint8_t>(cut);
    PakPtr p(Pak_FromRawPak(shorter.data(), "s"));
    int whole = -1;
    for (size_t i = 0; i < 5; ++i)
      if (boundaries[i] == cut) whole = static_cast<int>(i);
    if (whole < 0) {
      EXPECT_EQ(p.get(), nullptr) << "cut at " << cut;
    } else {
      ASSERT_NE(p.get(), nullptr) << "cut at " << cut;
      EXPECT_EQ(Pak_GetPacketAttrCount(p.get()), whole) << "cut at " << cut;
    }
  }
}

// After the copy, deleting an attribute from the original and changing its secret leave the copy's
// attributes, secret and identifier unchanged. Copying a packet with no attributes gives an empty
// list.
TEST_F(Codec, CopiesAreDeep) {
  PakPtr p(Pak_MallocRadPak("s"));
  Pak_SetType(p.get(), 4);
  Pak_SetId(p.get(), 5);
  ASSERT_EQ(Pak_AddAttr_text(p.get(), 18, 0, 0, "hello"), 0);
  ASSERT_EQ(Pak_AddAttr_Int(p.get(), 26, 9, 1, 7), 0);
  PakPtr copy(Pak_Copypacket(p.get()));
  ASSERT_NE(copy.get(), nullptr);
  Pak_DelAttr_ByIndex(p.get(), 0);
  Pak_SetSecret(p.get(), "changed");
  EXPECT_EQ(Pak_GetPacketAttrCount(copy.get()), 2);
  EXPECT_STREQ(Pak_GetSecret(copy.get()), "s");
  EXPECT_EQ(Pak_GetId(copy.get()), 5);
  char text[RADLINK_ATTR_BUFFER];
  ASSERT_EQ(Pak_GetAttr_Text(copy.get(), 18, 0, 0, 0, text), 0);
  EXPECT_STREQ(text, "hello");
  PakPtr empty(Pak_MallocRadPak("s"));
  PakPtr emptyCopy(Pak_Copypacket(empty.get()));
  EXPECT_EQ(Pak_GetPacketAttrCount(emptyCopy.get()), 0);
}

// The RFC 2865 Access-Accept with a Message-Authenticator first, computed
// with Python's hmac and hashlib: HMAC-MD5 over the reply with the request's
// authenticator in the header and the value zeroed, then the Response
// Authenticator over the reply that carries it.
const char* kRfcAcceptSigned =
    "02"
    "00"
    "0038"                              // [0:4)   code 2, id 0, length 56
    "c13e8f5e21426df8a8fffcc5569ce9fc"  // [4:20)  Response Authenticator
    "5012"
    "04121386280130d5ef8ed8072ba8058d"  // [20:38) Message-Authenticator
    "0606"
    "00000001"  // [38:44) Service-Type Login-User
    "0f06"
    "00000000"  // [44:50) Login-Service Telnet
    "0e06"
    "c0a80103";  // [50:56) Login-IP-Host 192.168.1.3

// The Message-Authenticator is added third but encoded first, and the result must equal the
// independently computed datagram.
TEST_F(Codec, MessageAuthenticatorOfAReplyMatchesAnIndependentComputation) {
  const Bytes request = FromHex(kRfcRequest);
  PakPtr p(Pak_FromRawPak(request.data(), "xyzzy5461"));
  ASSERT_NE(p.get(), nullptr);
  PakPtr reply(Pak_Copypacket(p.get()));
  Pak_EmptyRadPakAttrList(reply.get());
  Pak_SetType(reply.get(), 2);
  ASSERT_EQ(Pak_AddAttr_at_vt(reply.get(), "Service-Type", "Login-User"), 0);
  ASSERT_EQ(Pak_AddAttr_at_vt(reply.get(), "Login-Service", "Telnet"), 0);
  ASSERT_EQ(Pak_AddAttr_MessageAuthenticator(reply.get()), 0);  // goes first
  ASSERT_EQ(Pak_AddAttr_at_vt(reply.get(), "Login-IP-Host", "192.168.1.3"), 0);
  const Bytes signedAccept = Encode(reply.get(), 0);
  EXPECT_EQ(signedAccept, FromHex(kRfcAcceptSigned));
  // Pak_CheckReply returns 0 for an accepted reply, and the signed one passes even when a
  // signature is required.
  EXPECT_EQ(
      Pak_CheckReply(signedAccept.data(), static_cast<int32_t>(signedAccept.size()), p.get(), 1),
      0);
  const Bytes plainAccept = FromHex(kRfcAccept);
  EXPECT_EQ(
      Pak_CheckReply(plainAccept.data(), static_cast<int32_t>(plainAccept.size()), p.get(), 0), 0);
  // The unsigned RFC answer passes with require 0 and is refused (1) with require 1.
  EXPECT_EQ(
      Pak_CheckReply(plainAccept.data(), static_cast<int32_t>(plainAccept.size()), p.get(), 1), 1);
}

TEST_F(Codec, MessageAuthenticatorIsPutFirstOnceAndComputedPerKind) {
  // A null packet is an error, -1.
  EXPECT_EQ(Pak_AddAttr_MessageAuthenticator(nullptr), -1);
  PakPtr p(Pak_MallocRadPak("ma-secret"));
  Pak_SetType(p.get(), 1);
  ASSERT_EQ(Pak_AddAttr_text(p.get(), 1, 0, 0, "alice"), 0);
  ASSERT_EQ(Pak_AddAttr_MessageAuthenticator(p.get()), 0);
  // Before encoding, the entry sits at index 0 with 16 zero octets; the computed value appears
  // only in the datagram.
  ASSERT_EQ(Pak_AddAttr_MessageAuthenticator(p.get()), 0);  // replaces, never two
  ASSERT_EQ(Pak_GetPacketAttrCount(p.get()), 2);
  uint32_t code, vendorId, vendorType, type, length;
  uint8_t octets[RADLINK_ATTR_BUFFER];
  ASSERT_EQ(Pak_GetAttr_ByIndex(p.get(), 0, &code, &vendorId, &vendorType, &type, octets, &length),
            0);
  EXPECT_EQ(code, 80u);
  EXPECT_EQ(Bytes(octets, octets + length), Bytes(16, 0));

  // Access-Request: the HMAC covers the fresh Request Authenticator.
  const Bytes a = Encode(p.get(), 7), b = Encode(p.get(), 7);
  // 20 header octets, 18 for the Message-Authenticator and 7 for User-Name "alice". The MAC value
  // sits at [22:38), after its type and length octets.
  ASSERT_EQ(a.size(), 20u + 18 + 7);
  EXPECT_EQ(a[20], 80);
  EXPECT_EQ(a[21], 18);
  EXPECT_NE(Bytes(a.begin() + 22, a.begin() + 38), Bytes(b.begin() + 22, b.begin() + 38));
  Bytes zeroed = a;
  std::fill(zeroed.begin() + 22, zeroed.begin() + 38, 0);
  uint8_t mac[16];
  // The key is the 9 octets of "ma-secret". The MAC covers the whole datagram with the fresh
  // authenticator in place and only the MAC value zeroed.
  radlink::HmacMd5("ma-secret", 9, zeroed.data(), zeroed.size(), mac);
  EXPECT_EQ(Bytes(a.begin() + 22, a.begin() + 38), Bytes(mac, mac + 16));
  PakPtr back(Pak_FromRawPak(a.data(), "ma-secret"));
  ASSERT_NE(back.get(), nullptr);
  // Decoding accepts the computed Message-Authenticator and keeps both attributes.
  EXPECT_EQ(Pak_GetPacketAttrCount(back.get()), 2);
  back.reset();

  // Accounting-Request: HMAC with a zero authenticator field, then the
  // Accounting authenticator over the signed datagram. Decoding and
  // encoding again gives the same octets.
  Pak_SetType(p.get(), 4);
  const Bytes acct = Encode(p.get(), 8);
  Bytes unsigned_ = acct;
  std::fill(unsigned_.begin() + 4, unsigned_.begin() + 20, 0);
  // For Accounting both the authenticator field and the MAC value are zeroed before the HMAC is
  // taken.
  std::fill(unsigned_.begin() + 22, unsigned_.begin() + 38, 0);
  radlink::HmacMd5("ma-secret", 9, unsigned_.data(), unsigned_.size(), mac);
  EXPECT_EQ(Bytes(acct.begin() + 22, acct.begin() + 38), Bytes(mac, mac + 16));
  Bytes signedZero = acct;
  std::fill(signedZero.begin() + 4, signedZero.begin() + 20, 0);
  signedZero.insert(signedZero.end(), {'m', 'a', '-', 's', 'e', 'c', 'r', 'e', 't'});
  uint8_t digest[16];
  radlink::Md5::Digest(signedZero.data(), signedZero.size(), digest);
  // The authenticator is checked over the signed datagram with only [4:20) zeroed, followed by the
  // secret.
  EXPECT_EQ(Bytes(acct.begin() + 4, acct.begin() + 20), Bytes(digest, digest + 16));
  back.reset(Pak_FromRawPak(acct.data(), "ma-secret"));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(Encode(back.get(), 0), acct);
}

TEST_F(Codec, MalformedMessageAuthenticatorsAreRefused) {
  // Decoding: two of them, or one that is not 18 octets long.
  const char* malformed[] = {
      "0b01000000000000000000000000000000000000"
      "5002",  // [20:22) no value
      "0b01000000000000000000000000000000000000"
      "5011000000000000000000000000000000",  // [20:37) 15 octets
      "0b01000000000000000000000000000000000000"
      "501200000000000000000000000000000000"
      "501200000000000000000000000000000000",  // [20:38) [38:56) two
  };
  for (const char* hex : malformed) {
    Bytes d = FromHex(hex);
    // Each datagram gets its Length from its real size, so only the shape of the
    // Message-Authenticator can make it fail.
    d[3] = static_cast<uint8_t>(d.size());
    EXPECT_EQ(Pak_FromRawPak(d.data(), "s"), nullptr) << hex;
  }
  // Length 0x26 is 38: a datagram holding one 18-octet Message-Authenticator and nothing else
  // decodes.
  const Bytes one = FromHex(
      "0b01002600000000000000000000000000000000"
      "501200000000000000000000000000000000");
  PakPtr ok(Pak_FromRawPak(one.data(), "s"));
  EXPECT_NE(ok.get(), nullptr);

  // Encoding: type 80 added as octets is computed when it has 16 octets and
  // refused when it has another size or comes twice.
  const uint8_t sixteen[16] = {1, 2, 3};
  PakPtr p(Pak_MallocRadPak("s"));
  Pak_SetType(p.get(), 4);
  ASSERT_EQ(Pak_AddAttr_text(p.get(), 1, 0, 0, "alice"), 0);
  // Added as plain octets after User-Name, the attribute stays at [27:45), so its value at [29:45)
  // is what gets compared. The encoder replaces the given octets with a computed value.
  ASSERT_EQ(Pak_AddAttr_Octets(p.get(), 80, 0, 0, sixteen, 16), 0);
  const Bytes d = Encode(p.get(), 1);
  ASSERT_EQ(d.size(), 20u + 7 + 18);
  EXPECT_NE(Bytes(d.begin() + 29, d.end()), Bytes(sixteen, sixteen + 16));
  // A second type-80 entry makes the encode fail with result 1 and a message on stderr.
  ASSERT_EQ(Pak_AddAttr_Octets(p.get(), 80, 0, 0, sixteen, 16), 0);
  int32_t result = 0;
  CaptureStderr();
  Encode(p.get(), 1, &result);
  EXPECT_EQ(GetCapturedStderr(),
            "This packet(type: 4, id: 1) has a malformed Message-Authenticator!");
  EXPECT_EQ(result, 1);
  // Index 2 is deleted first so that index 1 still names the first type-80 entry. A 15-octet value
  // is then refused as well.
  Pak_DelAttr_ByIndex(p.get(), 2);
  Pak_DelAttr_ByIndex(p.get(), 1);
  ASSERT_EQ(Pak_AddAttr_Octets(p.get(), 80, 0, 0, sixteen, 15), 0);
  CaptureStderr();
  Encode(p.get(), 1, &result);
  GetCapturedStderr();
  EXPECT_EQ(result, 1);
}

// A reply to request built here: Message-Authenticator first when signed
// (its value from mac, or computed), then attrs, Response Authenticator last.
Bytes ReplyTo(const Bytes& request, const std::string& secret, bool withSignature,
              const Bytes& attrs, bool spoilSignature = false) {
  // The reply copies the request's identifier and puts its Request Authenticator in [4:20), which
  // both the HMAC and the MD5 below then cover.
  Bytes reply = {2, request[1], 0, 0};
  reply.insert(reply.end(), request.begin() + 4, request.begin() + 20);
  if (withSignature) {
    reply.push_back(80);
    reply.push_back(18);
    reply.insert(reply.end(), 16, 0);
  }
  reply.insert(reply.end(), attrs.begin(), attrs.end());
  // Only the low Length octet is set, so the replies built here must stay under 256 octets.
  reply[3] = static_cast<uint8_t>(reply.size());
  if (withSignature) {
    // The HMAC is written straight into the zeroed value at [22:38); flipping reply[30] afterwards
    // spoils one of its octets.
    radlink::HmacMd5(secret.data(), secret.size(), reply.data(), reply.size(), &reply[22]);
    if (spoilSignature) reply[30] ^= 1;
  }
  // MD5 over the reply, with the request authenticator still in [4:20), followed by the secret,
  // becomes the Response Authenticator. It is written last so that it covers the signature.
  radlink::Md5 md5;
  md5.Update(reply.data(), reply.size());
  md5.Update(secret.data(), secret.size());
  md5.Final(&reply[4]);
  return reply;
}

// Every reply is built on the request as encoded with identifier 33, and the check compares
// against p as it stands after that encode.
TEST_F(Codec, CheckReplyAgainstTheRequestAsSent) {
  PakPtr p(Pak_MallocRadPak("check-secret"));
  Pak_SetType(p.get(), 1);
  ASSERT_EQ(Pak_AddAttr_MessageAuthenticator(p.get()), 0);
  ASSERT_EQ(Pak_AddAttr_text(p.get(), 1, 0, 0, "alice"), 0);
  const Bytes request = Encode(p.get(), 33);
  ASSERT_FALSE(request.empty());
  const Bytes message = {18, 4, 'o', 'k'};
  const Bytes signedReply = ReplyTo(request, "check-secret", true, message);
  const Bytes plain = ReplyTo(request, "check-secret", false, message);
  const Bytes spoiled = ReplyTo(request, "check-secret", true, message, true);
  const Bytes forged = ReplyTo(request, "other-secret", true, message);
  Bytes twice = message;
  // Putting a second, zeroed Message-Authenticator in front makes two of them; ReplyTo then signs
  // the first.
  twice.insert(twice.begin(), {80, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const Bytes two = ReplyTo(request, "check-secret", true, twice);
  Bytes otherId = signedReply;
  // Only the identifier changes: the authenticators still match, but 34 is no answer to 33.
  otherId[1] = 34;
  const struct {
    const char* what;
    const Bytes& reply;
    int32_t require;
    int32_t expected;
  } cases[] = {
      {"signed", signedReply, 0, 0},
      {"signed, required", signedReply, 1, 0},
      {"unsigned", plain, 0, 0},
      {"unsigned, required", plain, 1, 1},
      {"wrong Message-Authenticator", spoiled, 0, 1},
      {"another secret", forged, 0, 1},
      {"two Message-Authenticators", two, 0, 1},
      {"another identifier", otherId, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        Pak_CheckReply(c.reply.data(), static_cast<int32_t>(c.reply.size()), p.get(), c.require),
        c.expected)
        << c.what;
  }
  // Errors are -1: a null reply, fewer than the 20 header octets, or a null request.
  EXPECT_EQ(Pak_CheckReply(nullptr, 40, p.get(), 0), -1);
  EXPECT_EQ(Pak_CheckReply(signedReply.data(), 19, p.get(), 0), -1);
  EXPECT_EQ(
      Pak_CheckReply(signedReply.data(), static_cast<int32_t>(signedReply.size()), nullptr, 0), -1);
  // Fewer octets than the Length field says: not an answer.
  EXPECT_EQ(
      Pak_CheckReply(signedReply.data(), static_cast<int32_t>(signedReply.size()) - 1, p.get(), 0),
      1);
}

}  // namespace
