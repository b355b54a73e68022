// Building a server's authentic reply to a request, as the scripted
// responders of the engine tests send it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/hmac_md5.h"
#include "core/md5.h"

namespace radlink_test {

// A reply to request (its identifier and Request Authenticator) with code
// and the given attribute octets, with a correct Response Authenticator
// (RFC 2865 section 3). With sign, a Message-Authenticator comes first,
// computed over the reply with the request's authenticator in the header
// (RFC 3579 section 3.2); spoil then flips one bit of it.
inline std::vector<uint8_t> AuthenticReply(const std::vector<uint8_t>& request, uint8_t code,
                                           const std::vector<uint8_t>& attributes,
                                           const std::string& secret, bool sign = false,
                                           bool spoil = false) {
  std::vector<uint8_t> reply = {code, request[1], 0, 0};
  reply.insert(reply.end(), request.begin() + 4, request.begin() + 20);
  if (sign) {
    reply.push_back(80);
    reply.push_back(18);
    reply.insert(reply.end(), 16, 0);
  }
  reply.insert(reply.end(), attributes.begin(), attributes.end());
  radlink::StoreBE16(&reply[2], static_cast<uint16_t>(reply.size()));
  if (sign) {
    radlink::HmacMd5(secret.data(), secret.size(), reply.data(), reply.size(), &reply[22]);
    if (spoil) reply[25] ^= 0x10;
  }
  radlink::Md5 md5;
  md5.Update(reply.data(), reply.size());
  md5.Update(secret.data(), secret.size());
  uint8_t digest[16];
  md5.Final(digest);
  std::copy(digest, digest + 16, reply.begin() + 4);
  return reply;
}

}  // namespace radlink_test
