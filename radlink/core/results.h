// The results of radlink's internal steps, named once for the whole library.
// None of them leaves the library: the exports turn them into the 0 / 1 / -1
// (or code) results that radlink.h documents.
#pragma once

#include <cstdint>

namespace radlink {

enum class Result : int32_t {
  kOk,
  kNone,          // nothing to take: only blanks or the line end remain
  kBadArgument,   // an argument is missing or does not parse
  kTooLong,       // beyond its limit: a token, a datagram, a merged text
  kLineTooLong,   // one line of a text is beyond the token limit
  kMalformed,     // does not follow its grammar; an encoding that is refused
  kNoRandom,      // no random bytes for a Request Authenticator
  kEncodeFailed,  // the request could not be encoded
  kNoSocket,      // no UDP socket
  kSendFailed,    // three bursts in a row failed to send
  kNoAnswer,      // no acceptable answer in any attempt
};

}  // namespace radlink
