/*
 * Implements MD5 as a streaming hasher: Update gathers input in a 64-octet buffer and runs
 * Transform on each full block. Final appends the padding and the bit length through Update and
 * reads out the state, and Digest does both for one-shot input. The state, buffer and bit count
 * are the object's only data, and the destructor wipes the state and buffer. Final leaves the
 * state as it is, so HmacMd5 and Digest each use a fresh object per digest.
 */
#include "core/md5.h"

#include <cstring>

#include "core/secure.h"

namespace radlink {
namespace {

// Callers pass n from kShift, 4 to 23, so the right shift by 32 - n stays below 32.
inline uint32_t RotateLeft(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
  return (x & y) | (~x & z);
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
  return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
  return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
  return y ^ (x | ~z);
}

// Per-round shift amounts and the sine-derived constants of RFC 1321 3.4.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Message words are read little-endian whatever the host's byte order, as MD5 requires.
inline uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// One step of round function Fn: a = b + ((a + Fn(b, c, d) + x + t) <<< s).
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
  a = b + RotateLeft(a + Fn(b, c, d) + x + t, s);
}

// The sixteen steps of one round, fully unrolled so that every message index,
// shift and constant is known at compile time.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t), int kRound>
inline void Round(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t x[16]) {
  // The word for step k of round r is (kFirst[r] + kStride[r] * k) % 16; round 1, step 1 gives (1
  // + 5) % 16 = 6, and round 3, step 2 gives (0 + 14) % 16 = 14.
  constexpr int kFirst[4] = {0, 1, 5, 0};  // message index of step 0, and the stride
  constexpr int kStride[4] = {1, 5, 3, 7};
#if defined(__GNUC__)
#pragma GCC unroll 4
#endif
  for (int q = 0; q < 4; ++q) {
    // i indexes kSine and kShift for the first of the four steps; the a, b, c, d roles rotate one
    // place per step.
    const int i = kRound * 16 + q * 4;
    Step<Fn>(a, b, c, d, x[(kFirst[kRound] + kStride[kRound] * (q * 4)) % 16], kSine[i], kShift[i]);
    Step<Fn>(d, a, b, c, x[(kFirst[kRound] + kStride[kRound] * (q * 4 + 1)) % 16], kSine[i + 1],
             kShift[i + 1]);
    Step<Fn>(c, d, a, b, x[(kFirst[kRound] + kStride[kRound] * (q * 4 + 2)) % 16], kSine[i + 2],
             kShift[i + 2]);
    Step<Fn>(b, c, d, a, x[(kFirst[kRound] + kStride[kRound] * (q * 4 + 3)) % 16], kSine[i + 3],
             kShift[i + 3]);
  }
}

}  // namespace

// The standard initial chaining values; the bit count and buffer start at zero.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, bitCount_(0), buffer_{} {}

Md5::~Md5() {
  SecureWipe(state_, sizeof state_);
  SecureWipe(buffer_, sizeof buffer_);
}

void Md5::Transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  Round<F, 0>(a, b, c, d, x);
  Round<G, 1>(a, b, c, d, x);
  Round<H, 2>(a, b, c, d, x);
  Round<I, 3>(a, b, c, d, x);
  // The round results are added to the state, not stored, so each block builds on the ones before.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  SecureWipe(x, sizeof x);
}

void Md5::Update(const void* data, std::size_t size) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // used is the count already buffered, taken before bitCount_ grows; with 70 octets hashed, 6 are
  // buffered, so adding 10 only copies them in (room 58).
  std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
  bitCount_ += static_cast<uint64_t>(size) * 8;
  if (used) {
    const std::size_t room = 64 - used;
    if (size < room) {
      std::memcpy(buffer_ + used, in, size);
      return;
    }
    std::memcpy(buffer_ + used, in, room);
    Transform(buffer_);
    in += room;
    size -= room;
  }
  // Full blocks are transformed straight from the input without copying.
  while (size >= 64) {
    Transform(in);
    in += 64;
    size -= 64;
  }
  if (size) std::memcpy(buffer_, in, size);
}

void Md5::Final(uint8_t digest[kDigestSize]) {
  uint8_t lengthBytes[8];
  const uint64_t bits = bitCount_;
  // The bit count is captured before padding, because the Update calls below add to bitCount_.
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  static const uint8_t kPadding[64] = {0x80};
  const std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
  // Pads to 56 mod 64 so that the 8 length octets end a block: used 50 pads 6, and used 60 pads
  // 60, so the length ends the following block.
  const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
  Update(kPadding, padLength);
  Update(lengthBytes, 8);
  for (int i = 0; i < 4; ++i) StoreLE32(digest + 4 * i, state_[i]);
}

void Md5::Digest(const void* data, std::size_t size, uint8_t digest[kDigestSize]) {
  Md5 md5;
  md5.Update(data, size);
  md5.Final(digest);
}

}  // namespace radlink
