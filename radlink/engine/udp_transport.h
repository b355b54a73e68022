// One request/answer exchange over UDP: bursts of the same datagram, one-
// second waits, several attempts, and only a matching, authentic answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/platform.h"
#include "core/results.h"

struct RadiusHandle;

namespace radlink {

struct ResponseSummary;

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

// kOk, or why no answer came (kBadArgument, kEncodeFailed, kNoSocket,
// kSendFailed, kNoAnswer, kMalformed: the answer does not decode).
// summary receives code and attribute count on success only (may be null);
// notes (may be null) what the exchange saw of Message-Authenticators. An
// Access-Request's answer must carry a Message-Authenticator when the
// handle's primary requires it (kYes).
Result ExchangeRequest(RadiusHandle* handle, ResponseSummary* summary,
                       ExchangeNotes* notes = nullptr);

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Waits are deadlines: a signal or a spurious wake-up goes on waiting with
// the time that is left.
long SendDatagram(platform::Socket socket, const Endpoint& to, const uint8_t* data,
                  std::size_t length, long waitSeconds);
long ReceiveDatagram(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                     long waitSeconds);

// One receive that waits until deadline at most. kDatagram: length holds the
// octets (20 or more) and from the sender; kJunk: a datagram too short or too
// large, or a failed receive, was dropped and time may be left; kNothing: the
// wait timed out or failed.
enum class Received { kDatagram, kJunk, kNothing };
Received ReceiveUntil(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                      Deadline deadline, long* length);

}  // namespace radlink
