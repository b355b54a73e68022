// HMAC-MD5 (RFC 2104) on the library's own MD5: the keyed digest of the
// Message-Authenticator attribute (RFC 3579 section 3.2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace radlink {

constexpr std::size_t kHmacMd5Size = 16;

// out = HMAC-MD5(key, data). A key longer than MD5's 64-octet block is first
// replaced by its digest, as RFC 2104 section 2 says.
void HmacMd5(const void* key, std::size_t keySize, const void* data, std::size_t dataSize,
             uint8_t out[kHmacMd5Size]);

}  // namespace radlink
