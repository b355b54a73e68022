// The packet interface through its exports: frame, packets, attributes and
// queries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "radlink.h"
#include "support/packet_ptr.h"
#include "support/test_dictionary.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

using radlink_test::PakPtr;

namespace {

// Every test starts with the test dictionary as the interface dictionary.
class PacketApi : public testing::Test {
 protected:
  // Ending first drops any dictionary an earlier test left loaded, because init does not read a
  // new buffer while one is loaded. Each test then gets a packet whose secret is "s3cret".
  void SetUp() override {
    Packinterface_end();
    Pak_SetDictionaryBuffer(radlink_test::kTestDictionary);
    ASSERT_EQ(Packinterface_init(), 0);
    packet_ = Pak_MallocRadPak("s3cret");
  }
  // Resetting the buffer to an empty string means a later test that calls init without setting a
  // buffer loads an empty dictionary, not the test one.
  void TearDown() override {
    Pak_FreeRadPak(packet_);
    Packinterface_end();
    Pak_SetDictionaryBuffer("");
  }
  // Owned by the fixture and freed in TearDown.
  RadPak* packet_ = nullptr;
};

// An empty buffer loads successfully but defines no names. A second init while loaded returns 0
// and ignores the new buffer, so a lookup by name fails until end and init run again.
TEST(PacketFrame, InitWithoutBufferLoadsAnEmptyDictionaryAndDoesNotReload) {
  Packinterface_end();
  Pak_SetDictionaryBuffer("");
  ASSERT_EQ(Packinterface_init(), 0);
  Pak_SetDictionaryBuffer(radlink_test::kTestDictionary);
  EXPECT_EQ(Packinterface_init(), 0);  // already loaded: the new buffer is not read
  PakPtr p(Pak_MallocRadPak(nullptr));
  // Captures the refusal message so it stays out of the test output; only the return value is
  // checked.
  CaptureStderr();
  EXPECT_EQ(Pak_AddAttr_at_vt(p.get(), "User-Name", "alice"), -1);
  GetCapturedStderr();
  // The old packet is freed, then a new one is made after the reload.
  p.reset();
  Packinterface_end();
  EXPECT_EQ(Packinterface_init(), 0);  // after end the new buffer is read
  p.reset(Pak_MallocRadPak(nullptr));
  EXPECT_EQ(Pak_AddAttr_at_vt(p.get(), "User-Name", "alice"), 0);
  Packinterface_end();
  Pak_SetDictionaryBuffer("");
}

// With a null buffer, init fails with -1 and prints one message, and end still returns 0 with
// nothing loaded. A buffer whose third line is bad also fails, and the attribute from its first
// line is not kept.
TEST(PacketFrame, LoadFailuresLeaveNoDictionary) {
  Packinterface_end();
  Pak_SetDictionaryBuffer(nullptr);
  EXPECT_EQ(Pak_GetDictionaryBuffer(), nullptr);
  CaptureStderr();
  EXPECT_EQ(Packinterface_init(), -1);
  EXPECT_EQ(GetCapturedStderr(), "Can't read radius dictionary file!\n");
  EXPECT_EQ(Packinterface_end(), 0);

  Pak_SetDictionaryBuffer("ATTRIBUTE A 1 text\n# two\nDEFINE x\n");
  CaptureStderr();
  EXPECT_EQ(Packinterface_init(), -1);
  // The two messages come out back to back, with no newline after the first.
  EXPECT_EQ(
      GetCapturedStderr(),
      "Unknown type config in line 3 of dictionary.conf!Can't read radius dictionary file!\n");
  PakPtr p(Pak_MallocRadPak(nullptr));
  CaptureStderr();
  EXPECT_EQ(Pak_AddAttr_at_vt(p.get(), "A", "x"), -1);  // line 1 was not kept either
  GetCapturedStderr();
  Pak_SetDictionaryBuffer("");
}

// Pak_VerCheck returns 0 only for 1.1. It returns 1 for major 1 with a lower minor, including a
// negative one, and -1 for a higher minor or any other major.
TEST(PacketFrame, Versions) {
  const struct {
    int32_t major, minor, expected;
  } cases[] = {{1, 1, 0}, {1, 0, 1}, {1, -3, 1}, {1, 2, -1}, {2, 1, -1}, {0, 1, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(Pak_VerCheck(c.major, c.minor), c.expected) << c.major << "." << c.minor;
  // "1.1 alpha23 Creation date: Mar  3 2006 14:55:13"
  const std::string info = Pak_VersionInfo();
  const std::string prefix = "1.1 alpha23 Creation date: ";
  // Compares only the fixed prefix; the text after it is checked by its shape.
  ASSERT_EQ(info.compare(0, prefix.size(), prefix), 0) << info;
  const std::string date = info.substr(prefix.size());
  const std::string shape = "Aaa _9 9999 99:99:99";  // A upper, a lower, 9 digit, _ blank or digit
  // Checking the size first keeps date[i] in range and rejects a date with extra or missing
  // characters.
  ASSERT_EQ(date.size(), shape.size()) << info;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = date[i];
    // The shape letter chooses the character class; any other shape character, such as a blank or
    // a colon, must match exactly.
    const bool ok = shape[i] == 'A'   ? std::isupper(static_cast<unsigned char>(c)) != 0
                    : shape[i] == 'a' ? std::islower(static_cast<unsigned char>(c)) != 0
                    : shape[i] == '9' ? std::isdigit(static_cast<unsigned char>(c)) != 0
                    : shape[i] == '_'
                        ? (c == ' ' || std::isdigit(static_cast<unsigned char>(c)) != 0)
                        : c == shape[i];
    EXPECT_TRUE(ok) << "position " << i << " of " << info;
  }
}

// A null secret and an empty secret both fall back to RADLINK_TEST_FALLBACK_SECRET.
TEST(PacketFrame, SecretsFallBackToTheLibrarySetting) {
  PakPtr a(Pak_MallocRadPak(nullptr));
  PakPtr b(Pak_MallocRadPak(""));
  EXPECT_STREQ(Pak_GetSecret(a.get()), RADLINK_TEST_FALLBACK_SECRET);
  EXPECT_STREQ(Pak_GetSecret(b.get()), RADLINK_TEST_FALLBACK_SECRET);
  char mine[] = "mine";
  PakPtr c(Pak_MallocRadPak(mine));
  // Changing the caller's array after the call leaves the packet's secret as "mine", so the packet
  // does not refer to that array.
  mine[0] = 'X';
  EXPECT_STREQ(Pak_GetSecret(c.get()), "mine");
  // Setting a null secret later also brings back the fallback.
  Pak_SetSecret(c.get(), nullptr);
  EXPECT_STREQ(Pak_GetSecret(c.get()), RADLINK_TEST_FALLBACK_SECRET);
}

// Replacing the secret changes nothing else on the packet. Emptying the attribute list drops the
// count to 0, and the packet still accepts new pairs.
TEST_F(PacketApi, SetSecretKeepsEverythingElse) {
  Pak_SetType(packet_, 4);
  Pak_SetId(packet_, 9);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Pak_AddAttr_Int(packet_, 5, 0, 0, static_cast<uint32_t>(i)), 0);
  Pak_SetSecret(packet_, "other");
  EXPECT_STREQ(Pak_GetSecret(packet_), "other");
  EXPECT_EQ(Pak_GetType(packet_), 4);
  EXPECT_EQ(Pak_GetId(packet_), 9);
  EXPECT_EQ(Pak_GetPacketAttrCount(packet_), 3);
  Pak_EmptyRadPakAttrList(packet_);
  EXPECT_EQ(Pak_GetPacketAttrCount(packet_), 0);
  ASSERT_EQ(Pak_AddAttr_text(packet_, 1, 0, 0, "x"), 0);
  EXPECT_EQ(Pak_GetPacketAttrCount(packet_), 1);
}

TEST_F(PacketApi, AddingAttributes) {
  // Empty text is accepted and counted, so the final count of 3 includes it.
  EXPECT_EQ(Pak_AddAttr_text(packet_, 1, 0, 0, ""), 0);  // counted, never encoded
  // 253 octets is the most a plain text pair takes; 254 is refused.
  EXPECT_EQ(Pak_AddAttr_text(packet_, 1, 0, 0, std::string(254, 'x').c_str()), -1);
  EXPECT_EQ(Pak_AddAttr_text(packet_, 1, 0, 0, std::string(253, 'x').c_str()), 0);
  EXPECT_EQ(Pak_AddAttr_Int(packet_, 26, 77, 1, 5), -1);  // vendor without layout
  // A negative length and a null octet pointer are each refused with -1.
  EXPECT_EQ(Pak_AddAttr_Octets(packet_, 25, 0, 0, reinterpret_cast<const uint8_t*>("ab"), -1), -1);
  EXPECT_EQ(Pak_AddAttr_Octets(packet_, 25, 0, 0, nullptr, 2), -1);
  // Vendor header of 6 octets leaves room for 247 data octets.
  EXPECT_EQ(Pak_AddAttr_text(packet_, 26, 9, 1, std::string(247, 'v').c_str()), 0);
  // The count of 3 is the empty text, the 253-octet text and the 247-octet vendor text; all
  // refusals added nothing.
  EXPECT_EQ(Pak_AddAttr_text(packet_, 26, 9, 1, std::string(248, 'v').c_str()), -1);
  EXPECT_EQ(Pak_GetPacketAttrCount(packet_), 3);
}

// Names match without regard to case, and value names become their numbers. An address text that
// does not parse is stored as 0xFFFFFFFF rather than refused. An unknown value name or attribute
// name prints one error line and returns -1.
TEST_F(PacketApi, AddingByNameAndValueText) {
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "NAS-Port", "42"), 0);
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "service-type", "Framed-User"), 0);
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "NAS-IP-Address", "not an address"), 0);
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "Class", "abc"), 0);
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "Cisco-AVPair", "shell:priv-lvl=15"), 0);
  CaptureStderr();
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "Service-Type", "Nobody"), -1);
  EXPECT_EQ(GetCapturedStderr(), "Pak_AddAttr_at_vt: ERR Service-Type Nobody !!! \n");
  CaptureStderr();
  EXPECT_EQ(Pak_AddAttr_at_vt(packet_, "No-Such-Name", "1"), -1);
  EXPECT_EQ(GetCapturedStderr(), "Pak_AddAttr_at_vt: ERR No-Such-Name 1 !!! \n");

  uint32_t value = 0;
  ASSERT_EQ(Pak_GetAttr_Int(packet_, 5, 0, 0, 0, &value), 0);
  EXPECT_EQ(value, 42u);
  ASSERT_EQ(Pak_GetAttr_Int(packet_, 6, 0, 0, 0, &value), 0);
  // "Framed-User" was stored as its number, 2.
  EXPECT_EQ(value, 2u);
  uint32_t address = 0;
  ASSERT_EQ(Pak_GetAttr_Address(packet_, 4, 0, 0, 0, &address), 0);
  EXPECT_EQ(address, 0xFFFFFFFFu);
  // A string attribute built from text is a text pair.
  EXPECT_EQ(Pak_DelAttr_Octets(packet_, 25, 0, 0, reinterpret_cast<const uint8_t*>("abc"), 3, 0),
            1);
  EXPECT_EQ(Pak_DelAttr_Text(packet_, 25, 0, 0, "abc", 0), 0);
  char text[RADLINK_ATTR_BUFFER];
  // Code 0 with vendor 9 and type 1 finds the vendor pair added by name.
  ASSERT_EQ(Pak_GetAttr_Text(packet_, 0, 9, 1, 0, text), 0);
  EXPECT_STREQ(text, "shell:priv-lvl=15");
}

// Reads by key count only the matching pairs: index 1 of code 18 is "second", even though the
// vendor pair sits between the two. Reading past the last match returns 1 and writes an empty
// string.
TEST_F(PacketApi, ReadingByKeyAndIndex) {
  ASSERT_EQ(Pak_AddAttr_text(packet_, 18, 0, 0, "first"), 0);
  ASSERT_EQ(Pak_AddAttr_Int(packet_, 26, 9, 2, 256), 0);
  ASSERT_EQ(Pak_AddAttr_text(packet_, 18, 0, 0, "second"), 0);
  char text[RADLINK_ATTR_BUFFER];
  const struct {
    uint32_t index;
    int32_t result;
    const char* text;
  } reads[] = {{0, 0, "first"}, {1, 0, "second"}, {2, 1, ""}};
  for (const auto& r : reads) {
    // The "junk" fill shows that every read, even a miss, overwrites the buffer.
    std::strcpy(text, "junk");
    EXPECT_EQ(Pak_GetAttr_Text(packet_, 18, 0, 0, r.index, text), r.result);
    EXPECT_STREQ(text, r.text);
  }
  uint32_t number = 99;
  // A missing integer returns 1 and sets the output to 0. A missing address returns 1 but leaves
  // its output untouched, as the 1234 check shows.
  EXPECT_EQ(Pak_GetAttr_Int(packet_, 7, 0, 0, 0, &number), 1);
  EXPECT_EQ(number, 0u);
  uint32_t address = 1234;
  EXPECT_EQ(Pak_GetAttr_Address(packet_, 4, 0, 0, 0, &address), 1);
  EXPECT_EQ(address, 1234u);
  // A vendor pair matches on vendor number and type; the code is not consulted.
  EXPECT_EQ(Pak_GetAttr_Int(packet_, 0, 9, 2, 0, &number), 0);
  EXPECT_EQ(number, 256u);

  uint32_t code, vendorId, vendorType, type, length;
  uint8_t octets[RADLINK_ATTR_BUFFER];
  // Reads by index count every pair in order, so index 1 is the vendor pair. An integer reports
  // type 3 and four octets, and memcpy into a uint32_t gives back 256.
  ASSERT_EQ(Pak_GetAttr_ByIndex(packet_, 1, &code, &vendorId, &vendorType, &type, octets, &length),
            0);
  EXPECT_EQ(code, 26u);
  EXPECT_EQ(vendorId, 9u);
  EXPECT_EQ(vendorType, 2u);
  EXPECT_EQ(type, 3u);
  ASSERT_EQ(length, 4u);
  uint32_t host;
  std::memcpy(&host, octets, 4);
  EXPECT_EQ(host, 256u);
  ASSERT_EQ(Pak_GetAttr_ByIndex(packet_, 0, &code, &vendorId, &vendorType, &type, octets, &length),
            0);
  // A pair without a vendor reports 0xFFFFFFFF for both vendor fields. Its length of 5 is the text
  // without a terminator.
  EXPECT_EQ(vendorId, 0xFFFFFFFFu);
  EXPECT_EQ(vendorType, 0xFFFFFFFFu);
  EXPECT_EQ(length, 5u);
  EXPECT_STREQ(reinterpret_cast<char*>(octets), "first");
  // Index 3 is past the three pairs, and -1 is refused the same way. After the miss, code reads 0.
  EXPECT_EQ(Pak_GetAttr_ByIndex(packet_, 3, &code, &vendorId, &vendorType, &type, octets, &length),
            1);
  EXPECT_EQ(Pak_GetAttr_ByIndex(packet_, -1, &code, &vendorId, &vendorType, &type, octets, &length),
            1);
  EXPECT_EQ(code, 0u);
}

// Value 1 of Service-Type is shown by its name. Value 9 is shown as the digits "9". Index 5, past
// the three pairs, still returns 0 with "NULL" in both buffers. A null name buffer returns -1.
TEST_F(PacketApi, NamesAndValueTexts) {
  ASSERT_EQ(Pak_AddAttr_Int(packet_, 6, 0, 0, 1), 0);
  ASSERT_EQ(Pak_AddAttr_Int(packet_, 6, 0, 0, 9), 0);
  ASSERT_EQ(Pak_AddAttr_Addr(packet_, 4, 0, 0, 0x0100A8C0u),
            0);  // 192.168.0.1 in network order on little-endian
  char name[RADLINK_NAME_BUFFER], value[RADLINK_NAME_BUFFER];
  ASSERT_EQ(Pak_GetAttr_at_vt(packet_, 0, name, value), 0);
  EXPECT_STREQ(name, "Service-Type");
  EXPECT_STREQ(value, "Login-User");
  ASSERT_EQ(Pak_GetAttr_at_vt(packet_, 1, name, value), 0);
  EXPECT_STREQ(value, "9");
  ASSERT_EQ(Pak_GetAttr_at_vt(packet_, 5, name, value), 0);
  EXPECT_STREQ(name, "NULL");
  EXPECT_STREQ(value, "NULL");
  EXPECT_EQ(Pak_GetAttr_at_vt(packet_, 0, nullptr, value), -1);
}

TEST_F(PacketApi, Deleting) {
  const uint8_t octets[] = {1, 2, 3};
  ASSERT_EQ(Pak_AddAttr_Octets(packet_, 25, 0, 0, octets, 3), 0);
  ASSERT_EQ(Pak_AddAttr_Int(packet_, 5, 0, 0, 7), 0);
  ASSERT_EQ(Pak_AddAttr_Addr(packet_, 4, 0, 0, 0x01020304u), 0);
  ASSERT_EQ(Pak_AddAttr_text(packet_, 18, 0, 0, "Hi"), 0);
  const uint8_t longer[] = {1, 2, 3, 4};
  // Octets match only at full length, so a four-octet pattern misses the three-octet pair.
  EXPECT_EQ(Pak_DelAttr_Octets(packet_, 25, 0, 0, longer, 4, 0), 1);
  EXPECT_EQ(Pak_DelAttr_Octets(packet_, 25, 0, 0, octets, 3, 0), 0);
  EXPECT_EQ(Pak_DelAttr_Int(packet_, 5, 0, 0, 8, 0), 1);
  EXPECT_EQ(Pak_DelAttr_Int(packet_, 5, 0, 0, 7, 0), 0);
  EXPECT_EQ(Pak_DelAttr_Address(packet_, 4, 0, 0, 0x01020304u, 0), 0);
  EXPECT_EQ(Pak_DelAttr_Text(packet_, 18, 0, 0, "hi", 0), 1);  // letter case counts
  // With 1 as the last argument, nothing is found although one code-18 pair remains; the ByIndex 0
  // call that follows removes that last pair.
  EXPECT_EQ(Pak_DelAttr_ByCode(packet_, 18, 0, 0, 1), 1);
  EXPECT_EQ(Pak_DelAttr_ByIndex(packet_, -1), 1);
  EXPECT_EQ(Pak_DelAttr_ByIndex(packet_, 0), 0);
  EXPECT_EQ(Pak_GetPacketAttrCount(packet_), 0);
  // Deleting from an empty list returns 1, not an error.
  EXPECT_EQ(Pak_DelAttr_ByIndex(packet_, 0), 1);
  // Identical triples compare as 1; the same code with a different vendor compares as 0.
  EXPECT_EQ(Pak_CompareAttrType(26, 9, 1, 26, 9, 1), 1);
  EXPECT_EQ(Pak_CompareAttrType(1, 0, 0, 1, 5, 0), 0);
}

// A packet belongs to its caller until Pak_FreeRadPak, whatever happens to
// the dictionary it was built or decoded with: what needs no dictionary keeps
// working, what needs one answers as not in the dictionary (or from the
// dictionary loaded now).
TEST(PacketAfterDictionaryEnd, VendorPairsStayReadable) {
  // Vendor 9 has another layout and another name in the second dictionary;
  // the pairs keep the layout their octets were made with.
  const char* other =
      "VENDORTYPESIZE 9 4 other\n"
      "VENDORATTR 9 Other-Name 1 text\n";
  // Each case has a label for the trace and a factory that returns a packet the caller must free.
  struct Case {
    const char* how;
    RadPak* (*make)();
  };
  const Case cases[] = {
      {"built",
       [] {
         RadPak* p = Pak_MallocRadPak("s3cret");
         Pak_AddAttr_text(p, 26, 9, 1, "shell:priv-lvl=15");
         return p;
       }},
      {"decoded",
       [] {
         // The built packet is encoded with id 7 and decoded with the same secret. PakPtr frees
         // the original when the lambda returns, so only the decoded packet survives.
         PakPtr built(Pak_MallocRadPak("s3cret"));
         Pak_AddAttr_text(built.get(), 26, 9, 1, "shell:priv-lvl=15");
         uint8_t datagram[RADLINK_MAX_DATAGRAM];
         int32_t length = 0;
         Pak_CreateRawPak_Buffer(built.get(), datagram, &length, 7);
         return Pak_FromRawPak(datagram, "s3cret");
       }},
      {"copied",
       [] {
         PakPtr built(Pak_MallocRadPak("s3cret"));
         Pak_AddAttr_text(built.get(), 26, 9, 1, "shell:priv-lvl=15");
         // The copy is returned and the original is freed, so the copy must hold its own pairs.
         RadPak* copy = Pak_Copypacket(built.get());
         return copy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The test dictionary is reloaded for every case, so each factory builds the vendor pair with
    // the same layout.
    Packinterface_end();
    Pak_SetDictionaryBuffer(radlink_test::kTestDictionary);
    ASSERT_EQ(Packinterface_init(), 0);
    PakPtr packet(c.make());
    ASSERT_NE(packet.get(), nullptr);
    ASSERT_EQ(Pak_GetPacketAttrCount(packet.get()), 1);
    uint8_t before[RADLINK_MAX_DATAGRAM];
    int32_t beforeLength = 0;
    Pak_SetType(packet.get(), 4);  // an Accounting-Request: the same octets each time
    // This encoding, made while the original dictionary is loaded, is the reference that later
    // encodings must match.
    ASSERT_EQ(Pak_CreateRawPak_Buffer(packet.get(), before, &beforeLength, 9), 0);

    // The first round ends the dictionary and loads nothing. The second loads one that gives
    // vendor 9 a different size and name.
    for (const char* next : {static_cast<const char*>(nullptr), other}) {
      Packinterface_end();  // the vendor layouts are freed here
      if (next) {
        Pak_SetDictionaryBuffer(next);
        ASSERT_EQ(Packinterface_init(), 0);
      }
      char text[RADLINK_ATTR_BUFFER];
      EXPECT_EQ(Pak_GetAttr_Text(packet.get(), 0, 9, 1, 0, text), 0);
      EXPECT_STREQ(text, "shell:priv-lvl=15");
      uint32_t code, vendorId, vendorType, type, length;
      uint8_t octets[RADLINK_ATTR_BUFFER];
      ASSERT_EQ(Pak_GetAttr_ByIndex(packet.get(), 0, &code, &vendorId, &vendorType, &type, octets,
                                    &length),
                0);
      EXPECT_EQ(code, 26u);
      EXPECT_EQ(vendorId, 9u);
      EXPECT_EQ(vendorType, 1u);
      // 17 is the length of "shell:priv-lvl=15" without a terminator, so the text pair was
      // unchanged by either dictionary change.
      EXPECT_EQ(length, 17u);
      char name[RADLINK_NAME_BUFFER], value[RADLINK_NAME_BUFFER];
      CaptureStderr();
      EXPECT_EQ(Pak_GetAttr_at_vt(packet.get(), 0, name, value), 0);
      GetCapturedStderr();
      // Without a dictionary the pair is not in the dictionary; a new one
      // names it by the vendor number and type its own layout gives.
      EXPECT_STREQ(name, next ? "Other-Name" : "NULL");
      EXPECT_STREQ(value, next ? "shell:priv-lvl=15" : "NULL");
      uint8_t after[RADLINK_MAX_DATAGRAM];
      int32_t afterLength = 0;
      ASSERT_EQ(Pak_CreateRawPak_Buffer(packet.get(), after, &afterLength, 9), 0);
      ASSERT_EQ(afterLength, beforeLength);
      // The same length and identical octets show that encoding does not consult the dictionary
      // now loaded for this pair.
      EXPECT_EQ(std::memcmp(after, before, static_cast<std::size_t>(beforeLength)), 0);
    }
  }
  Packinterface_end();
  Pak_SetDictionaryBuffer("");
}

// Each call gets a null where a pointer is expected and must return its error value (-1, 0 or
// null) or do nothing. A packet with no attributes answers lookups with 1 instead.
TEST(PacketNulls, EveryExportToleratesNullArguments) {
  uint8_t buffer[RADLINK_MAX_DATAGRAM];
  char text[RADLINK_NAME_BUFFER];
  uint32_t u = 0;
  int32_t length = 0;
  PakPtr p(Pak_MallocRadPak(nullptr));
  // Freeing null and calling setters on null must simply return.
  Pak_FreeRadPak(nullptr);
  Pak_EmptyRadPakAttrList(nullptr);
  Pak_SetType(nullptr, 1);
  Pak_SetSecret(nullptr, "x");
  // A null packet reports type 0 and a null secret.
  EXPECT_EQ(Pak_GetType(nullptr), 0);
  EXPECT_EQ(Pak_GetSecret(nullptr), nullptr);
  EXPECT_EQ(Pak_GetPacketAttrCount(nullptr), -1);
  EXPECT_EQ(Pak_AddAttr_text(nullptr, 1, 0, 0, "x"), -1);
  EXPECT_EQ(Pak_AddAttr_text(p.get(), 1, 0, 0, nullptr), -1);
  EXPECT_EQ(Pak_AddAttr_Int(nullptr, 5, 0, 0, 1), -1);
  EXPECT_EQ(Pak_AddAttr_Addr(nullptr, 4, 0, 0, 1), -1);
  EXPECT_EQ(Pak_AddAttr_Octets(nullptr, 25, 0, 0, buffer, 1), -1);
  EXPECT_EQ(Pak_AddAttr_at_vt(nullptr, "a", "b"), -1);
  EXPECT_EQ(Pak_AddAttr_at_vt(p.get(), nullptr, "b"), -1);
  EXPECT_EQ(Pak_AddAttr_at_vt(p.get(), "a", nullptr), -1);
  // Encoding is refused when the packet, the output buffer or the length pointer is null.
  EXPECT_EQ(Pak_CreateRawPak_Buffer(nullptr, buffer, &length, 1), -1);
  EXPECT_EQ(Pak_CreateRawPak_Buffer(p.get(), nullptr, &length, 1), -1);
  EXPECT_EQ(Pak_CreateRawPak_Buffer(p.get(), buffer, nullptr, 1), -1);
  EXPECT_EQ(Pak_FromRawPak(nullptr, "x"), nullptr);
  EXPECT_EQ(Pak_Copypacket(nullptr), nullptr);
  EXPECT_EQ(Pak_GetAttr_Text(nullptr, 1, 0, 0, 0, text), -1);
  EXPECT_EQ(Pak_GetAttr_Text(p.get(), 1, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(Pak_GetAttr_Int(nullptr, 1, 0, 0, 0, &u), -1);
  EXPECT_EQ(Pak_GetAttr_Int(p.get(), 1, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(Pak_GetAttr_Address(nullptr, 1, 0, 0, 0, &u), -1);
  EXPECT_EQ(Pak_GetAttr_Address(p.get(), 1, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(Pak_GetAttr_Octets(nullptr, 1, 0, 0, 0, buffer, &u), -1);
  EXPECT_EQ(Pak_GetAttr_Octets(p.get(), 1, 0, 0, 0, nullptr, &u), -1);
  EXPECT_EQ(Pak_GetAttr_Octets(p.get(), 1, 0, 0, 0, buffer, nullptr), -1);
  EXPECT_EQ(Pak_GetAttr_ByIndex(nullptr, 0, &u, &u, &u, &u, buffer, &u), -1);
  // A null for any one output is enough to refuse; here only code is null.
  EXPECT_EQ(Pak_GetAttr_ByIndex(p.get(), 0, nullptr, &u, &u, &u, buffer, &u), -1);
  EXPECT_EQ(Pak_GetAttr_at_vt(nullptr, 0, text, text), -1);
  EXPECT_EQ(Pak_DelAttr_ByIndex(nullptr, 0), -1);
  EXPECT_EQ(Pak_DelAttr_ByCode(nullptr, 1, 0, 0, 0), -1);
  EXPECT_EQ(Pak_DelAttr_Text(nullptr, 1, 0, 0, "x", 0), -1);
  EXPECT_EQ(Pak_DelAttr_Text(p.get(), 1, 0, 0, nullptr, 0), -1);
  EXPECT_EQ(Pak_DelAttr_Int(nullptr, 1, 0, 0, 1, 0), -1);
  EXPECT_EQ(Pak_DelAttr_Address(nullptr, 1, 0, 0, 1, 0), -1);
  EXPECT_EQ(Pak_DelAttr_Octets(nullptr, 1, 0, 0, buffer, 1, 0), -1);
  EXPECT_EQ(Pak_DelAttr_Octets(p.get(), 1, 0, 0, nullptr, 1, 0), -1);
  // Queries on a packet without attributes find nothing.
  EXPECT_EQ(Pak_GetAttr_Text(p.get(), 1, 0, 0, 0, text), 1);
  EXPECT_EQ(Pak_DelAttr_ByCode(p.get(), 1, 0, 0, 0), 1);
  EXPECT_EQ(PacketInitial(nullptr, "x", nullptr), -1);
  // Changing the server on null handles returns 1, not -1 as most of the other calls do.
  EXPECT_EQ(PacketChangeServer(nullptr, nullptr), 1);
  PacketEnd(nullptr);
  RadiusHandle* none = nullptr;
  // PacketEnd accepts both a null pointer and a pointer to a null handle.
  PacketEnd(&none);
  EXPECT_EQ(PacketSendRec(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace
