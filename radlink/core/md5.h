// The MD5 message digest of RFC 1321, used for RADIUS authenticators and
// User-Password hiding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace radlink {

class Md5 {
 public:
  static constexpr std::size_t kDigestSize = 16;

  Md5();
  ~Md5();  // wipes the state: it may have seen a shared secret
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(const void* data, std::size_t size);
  void Final(uint8_t digest[kDigestSize]);

  static void Digest(const void* data, std::size_t size, uint8_t digest[kDigestSize]);

 private:
  void Transform(const uint8_t block[64]);

  uint32_t state_[4];
  uint64_t bitCount_;
  uint8_t buffer_[64];
};

}  // namespace radlink
