// The request engine's internal step results. They never leave the library:
// PacketSendRec turns every failure into -1.
#pragma once

#include <cstdint>

namespace radlink {

constexpr int32_t RC_PARAMETER_ERR = 11;  // an argument is missing or does not parse
constexpr int32_t RC_ENCODE_ERR = 13;     // the request could not be encoded
constexpr int32_t RC_SOCKET_ERR = 14;     // no UDP socket
constexpr int32_t RC_SEND_ERR = 15;       // three bursts in a row failed to send
constexpr int32_t RC_NO_ANSWER = 16;      // no acceptable answer in any attempt
constexpr int32_t RC_DECODE_ERR = 17;     // the accepted answer is malformed

}  // namespace radlink
