/*
 * Checks MD5 and HMAC-MD5 against fixed lowercase hex strings. Md5::Digest hashes known inputs in
 * one call, including runs of 'a' just under and over one 64-octet block. An Md5 object fed by
 * three Update calls must give the same digest as one call, for many split points. HmacMd5 is
 * checked on key and data pairs, some with keys longer than a block. Hex turns each 16-octet
 * result into a string, so that a mismatch prints both values readably.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/hmac_md5.h"
#include "core/md5.h"

namespace {

// Writes each octet as two lowercase hex digits, so 16 octets give 32 characters and a size of 0
// gives an empty string.
std::string Hex(const uint8_t* data, size_t size) {
  std::string out;
  // Two digits plus the terminator that snprintf always writes.
  char byte[3];
  for (size_t i = 0; i < size; ++i) {
    // %02x pads small values, so 0x0b becomes "0b" and every octet takes exactly two characters.
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    out += byte;
  }
  return out;
}

// The test suite of RFC 1321, appendix A.5.
const std::pair<const char*, const char*> kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesRfc1321TestSuite) {
  for (const auto& [input, expected] : kVectors) {
    uint8_t digest[16];
    // strlen leaves out the terminator, so the empty vector hashes zero octets.
    radlink::Md5::Digest(input, std::strlen(input), digest);
    EXPECT_EQ(Hex(digest, 16), expected) << "input \"" << input << "\"";
  }
}

TEST(Md5, EverySplitOfTheInputGivesTheSameDigest) {
  // Long enough to cross block boundaries and the padding edge at 56 octets.
  std::string input;
  // The repeating alphabet gives 200 octets, which spans three full 64-octet blocks and part of a
  // fourth.
  for (int i = 0; i < 200; ++i) input.push_back(static_cast<char>('a' + i % 26));
  uint8_t whole[16];
  radlink::Md5::Digest(input.data(), input.size(), whole);
  // Both bounds include the full size, so empty first, middle and last pieces are all tried; for
  // example, first 196 and second 196 give pieces of 196, 0 and 4 octets.
  for (size_t first = 0; first <= input.size(); first += 7) {
    for (size_t second = first; second <= input.size(); second += 13) {
      // A new object for each split keeps earlier Update calls out of this digest.
      radlink::Md5 md5;
      md5.Update(input.data(), first);
      md5.Update(input.data() + first, second - first);
      md5.Update(input.data() + second, input.size() - second);
      uint8_t split[16];
      md5.Final(split);
      // ASSERT stops at the first bad split instead of reporting every later split that fails for
      // the same reason.
      ASSERT_EQ(Hex(split, 16), Hex(whole, 16)) << "split at " << first << " and " << second;
    }
  }
}

TEST(Md5, LengthsAroundThePaddingBoundary) {
  // 55, 56, 63, 64 and 65 octets: one and two final blocks.
  const std::pair<size_t, const char*> cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& [size, expected] : cases) {
    // Each input is size copies of 'a', so each case differs from the others only in length.
    const std::string input(size, 'a');
    uint8_t digest[16];
    radlink::Md5::Digest(input.data(), input.size(), digest);
    EXPECT_EQ(Hex(digest, 16), expected) << size << " octets";
  }
}

// HMAC-MD5: the three test cases of RFC 2104 (appendix), and the two of
// RFC 2202 whose key is longer than a block (it is hashed first).
TEST(HmacMd5, MatchesRfc2104TestVectors) {
  const struct {
    std::string key;
    std::string data;
    const char* expected;
  } cases[] = {
      {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "6f630fad67cda0ee1fb1f562db3aa53e"},
  };
  for (const auto& c : cases) {
    uint8_t mac[16];
    // Key and data go in as pointer and size pairs taken from std::string, so the non-text octets
    // and exact lengths pass through unchanged.
    radlink::HmacMd5(c.key.data(), c.key.size(), c.data.data(), c.data.size(), mac);
    EXPECT_EQ(Hex(mac, 16), c.expected) << "data \"" << c.data << "\"";
  }
}

}  // namespace
