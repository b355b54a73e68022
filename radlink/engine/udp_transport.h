// One request/answer exchange over UDP: bursts of the same datagram, one-
// second waits, several attempts, and only a matching, authentic answer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform.h"
#include "engine/result_codes.h"

struct RadiusHandle;

namespace radlink {

struct Endpoint {
  uint32_t address = 0;  // network byte order
  uint16_t port = 0;     // host byte order
};

// summary receives code and attribute count on success only (may be null).
int32_t ExchangeRequest(RadiusHandle* handle, uint32_t summary[2]);

long SendDatagram(platform::Socket socket, const Endpoint& to, const uint8_t* data,
                  std::size_t length, long waitSeconds);
long ReceiveDatagram(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                     long waitSeconds);

}  // namespace radlink
