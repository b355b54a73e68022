/*
 * Computes HMAC-MD5: the key is hashed first when it exceeds 64 octets and is zero-padded to one
 * block. The digest of the inner pad and the data is then hashed again with the outer pad, and
 * every key-derived buffer is wiped at the end.
 */
#include "core/hmac_md5.h"

#include <cstring>

#include "core/md5.h"
#include "core/secure.h"

namespace radlink {

void HmacMd5(const void* key, std::size_t keySize, const void* data, std::size_t dataSize,
             uint8_t out[kHmacMd5Size]) {
  constexpr std::size_t kBlock = 64;
  uint8_t block[kBlock] = {};
  // A key of exactly 64 octets is copied as it is; only a longer one is hashed, to 16 octets,
  // leaving the rest of the block zero.
  if (keySize > kBlock) {
    Md5::Digest(key, keySize, block);
  } else if (keySize > 0) {
    std::memcpy(block, key, keySize);
  }
  uint8_t pad[kBlock];
  uint8_t inner[Md5::kDigestSize];
  {
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = static_cast<uint8_t>(block[i] ^ 0x36);
    Md5 md5;
    md5.Update(pad, kBlock);
    md5.Update(data, dataSize);
    md5.Final(inner);
  }
  {
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = static_cast<uint8_t>(block[i] ^ 0x5c);
    Md5 md5;
    md5.Update(pad, kBlock);
    md5.Update(inner, sizeof inner);
    md5.Final(out);
  }
  // The padded keys are the shared secret in disguise.
  SecureWipe(block, sizeof block);
  SecureWipe(pad, sizeof pad);
  SecureWipe(inner, sizeof inner);
}

}  // namespace radlink
