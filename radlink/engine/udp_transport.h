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

// What an exchange learned about Message-Authenticators in replies.
struct ExchangeNotes {
  bool messageAuthenticated = false;  // the accepted answer carried a valid one
  int32_t missingDropped = 0;         // authentic replies dropped for lack of one
  int32_t badDropped = 0;             // replies dropped because theirs was wrong
};

// summary receives code and attribute count on success only (may be null);
// notes (may be null) what the exchange saw of Message-Authenticators. An
// Access-Request's answer must carry a Message-Authenticator when the
// handle's primary requires it (kYes).
int32_t ExchangeRequest(RadiusHandle* handle, uint32_t summary[2], ExchangeNotes* notes = nullptr);

long SendDatagram(platform::Socket socket, const Endpoint& to, const uint8_t* data,
                  std::size_t length, long waitSeconds);
long ReceiveDatagram(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                     long waitSeconds);

}  // namespace radlink
