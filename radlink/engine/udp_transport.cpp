#include "engine/udp_transport.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <memory>

#include "core/attr_pair.h"
#include "core/byte_io.h"
#include "core/codec.h"
#include "core/log.h"
#include "core/secure.h"
#include "engine/radius_handle.h"

namespace radlink {

namespace {

constexpr uint8_t kAccessRequestCode = 1;

enum class Direction { kWrite, kRead };

// Milliseconds left until deadline, rounded up; 0 once it has passed.
long MillisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : left > LONG_MAX ? LONG_MAX : static_cast<long>(left);
}

// Waits until the socket is ready or deadline has passed, with the
// diagnostics of the exchange. An interrupted or spurious wake goes on with
// the time that is left, never with a whole new wait. False after a time-out
// or a failed wait.
bool WaitReady(platform::Socket socket, Deadline deadline, Direction direction) {
  const int number = platform::SocketNumber(socket);
  for (;;) {
    // Once the deadline has passed the wait has timed out, however much is
    // waiting to be read: a flood cannot stretch a wait.
    const long left = MillisecondsLeft(deadline);
    const platform::Wait wait = left == 0 ? platform::Wait::kTimeout
                                : direction == Direction::kWrite
                                    ? platform::WaitWritable(socket, left)
                                    : platform::WaitReadable(socket, left);
    switch (wait) {
      case platform::Wait::kReady:
        return true;
      case platform::Wait::kTimeout:
        if (direction == Direction::kWrite) {
          LogPrint("Timeout writing to socket %d!\n", number);
        } else {
          LogPrint("Timeout reading from socket %d!\n", number);
        }
        return false;
      case platform::Wait::kInterrupted:
        continue;
      case platform::Wait::kFailed:
        LogPrint("Error in select socket %d!\n", number);
        return false;
      case platform::Wait::kNotReady:
        LogPrint("Spurious return from select!\n");
        continue;
    }
  }
}

Deadline SecondsFromNow(long seconds) {
  return Clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
}

}  // namespace

long SendDatagram(platform::Socket socket, const Endpoint& to, const uint8_t* data,
                  std::size_t length, long waitSeconds) {
  if (!WaitReady(socket, SecondsFromNow(waitSeconds), Direction::kWrite)) return -1;
  const long sent = platform::SendTo(socket, data, length, to.address, to.port);
  if (sent != static_cast<long>(length)) {
    LogPrint("Error in writing socket %d!\n", platform::SocketNumber(socket));
    return -1;
  }
  return sent;
}

Received ReceiveUntil(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                      Deadline deadline, long* length) {
  *length = -1;
  if (!WaitReady(socket, deadline, Direction::kRead)) return Received::kNothing;
  const int number = platform::SocketNumber(socket);
  // One octet more than size shows a datagram that is too large.
  uint8_t scratch[kMaxDatagram + 1];
  const std::size_t capacity = size < kMaxDatagram ? size : kMaxDatagram;
  Endpoint sender;
  const long n =
      platform::ReceiveFrom(socket, scratch, capacity + 1, &sender.address, &sender.port);
  if (n < 0) {
    // A failed receive (on Windows also the echo of an ICMP error) is not the
    // answer either: the wait goes on.
    LogPrint("Error in reading socket %d!\n", number);
    return Received::kJunk;
  }
  if (static_cast<std::size_t>(n) > capacity) {
    LogPrint("Datagram on socket %d is larger than %d octets!\n", number,
             static_cast<int>(capacity));
    return Received::kJunk;
  }
  if (static_cast<std::size_t>(n) < kHeaderSize) {
    LogPrint("Datagram on socket %d is shorter than a RADIUS header!\n", number);
    return Received::kJunk;
  }
  std::memcpy(buffer, scratch, static_cast<std::size_t>(n));
  if (from) *from = sender;
  *length = n;
  return Received::kDatagram;
}

long ReceiveDatagram(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                     long waitSeconds) {
  long n;
  ReceiveUntil(socket, from, buffer, size, SecondsFromNow(waitSeconds), &n);
  return n;
}

namespace {

// The answer checks: sender, identifier, length, Response Authenticator and
// Message-Authenticator. The Length it carries, or 0 when the datagram is not
// the answer (a malformed but authentic answer is taken: decoding refuses it).
std::size_t AcceptedLength(const uint8_t* datagram, std::size_t received, const Endpoint& from,
                           const Endpoint& to, const RadPak& request, bool requireSigned,
                           ExchangeNotes* notes) {
  if (from.address != to.address || from.port != to.port) {
    LogPrint("Drop a datagram that does not answer the request!\n");
    return 0;
  }
  const ReplyCheck check = CheckReply(datagram, received, request, requireSigned);
  switch (check.verdict) {
    case ReplyVerdict::kAnswer:
      notes->messageAuthenticated = check.messageAuthenticated;
      return check.length;
    case ReplyVerdict::kMalformed:
      LogPrint("The answer is malformed!\n");
      return check.length;
    case ReplyVerdict::kNotAnswer:
      LogPrint("Drop a datagram that does not answer the request!\n");
      return 0;
    case ReplyVerdict::kMissingMessageAuthenticator:
      ++notes->missingDropped;
      LogPrint("Drop a reply: missing Message-Authenticator!\n");
      return 0;
    case ReplyVerdict::kBadMessageAuthenticator:
      ++notes->badDropped;
      LogPrint("Drop a reply: bad Message-Authenticator!\n");
      return 0;
  }
  return 0;
}

// Owns the exchange's socket; closes it on every path.
class ScopedSocket {
 public:
  ScopedSocket() : socket_(platform::OpenUdpSocket()) {}
  ~ScopedSocket() { Close(); }
  ScopedSocket(const ScopedSocket&) = delete;
  ScopedSocket& operator=(const ScopedSocket&) = delete;
  platform::Socket get() const { return socket_; }
  bool valid() const { return socket_ != platform::kNoSocket; }
  void Close() {
    platform::CloseSocket(socket_);
    socket_ = platform::kNoSocket;
  }

 private:
  platform::Socket socket_;
};

}  // namespace

Result ExchangeRequest(RadiusHandle* handle, ResponseSummary* summary, ExchangeNotes* notes) {
  if (handle == nullptr || !handle->primary || !handle->requestPacket) return Result::kBadArgument;
  const ServerConfig& server = *handle->primary;
  RadPak& request = *handle->requestPacket;
  ExchangeNotes ignored;
  if (notes == nullptr) notes = &ignored;
  *notes = ExchangeNotes();
  const bool requireSigned =
      request.code == kAccessRequestCode &&
      server.requireMessageAuthenticator == RequireMessageAuthenticator::kYes;

  Encoded encoded = EncodePacket(&request, server.identifier);
  if (encoded.status != Result::kOk) return Result::kEncodeFailed;
  const std::vector<uint8_t>& octets = encoded.datagram;

  ScopedSocket socket;
  if (!socket.valid()) return Result::kNoSocket;
  const Endpoint to{AddressFromText(server.serverIp), static_cast<uint16_t>(server.requestPort)};

  uint8_t answer[kMaxDatagram];
  std::size_t answerLength = 0;
  for (int32_t attempt = 0;;) {
    for (int burst = 0;; ++burst) {
      long last = 0;
      for (int32_t copy = 0; copy < server.sendTimes; ++copy) {
        LogPrint("send %d time\n", copy);
        last = SendDatagram(socket.get(), to, octets.data(), octets.size(), 1);
      }
      if (last >= 0) break;
      if (burst == 2) return Result::kSendFailed;
    }
    // Each wait is one second of time: what is not the answer is dropped
    // and reading goes on until that second has passed, so datagrams from
    // anyone who can reach the socket cannot use the waits up.
    for (int32_t wait = 0; wait < server.timeout && answerLength == 0; ++wait) {
      const Deadline deadline = SecondsFromNow(1);
      for (;;) {
        Endpoint from;
        long n;
        const Received got = ReceiveUntil(socket.get(), &from, answer, sizeof answer, deadline, &n);
        if (got == Received::kNothing) break;
        if (got == Received::kJunk) continue;
        answerLength = AcceptedLength(answer, static_cast<std::size_t>(n), from, to, request,
                                      requireSigned, notes);
        if (answerLength != 0) break;
      }
    }
    ++attempt;
    // Without a wait there is nothing to gain from another attempt: one
    // attempt is sent and the exchange ends without an answer.
    if (answerLength != 0 || attempt >= server.times || server.timeout < 1) break;
  }
  socket.Close();
  if (answerLength == 0) return Result::kNoAnswer;

  auto response = std::make_unique<RadPak>();
  if (DecodePacket(response.get(), answer, answerLength, handle->dictionary) != 0)
    return Result::kMalformed;
  // A verified Message-Authenticator has done its job: the caller sees the
  // answer's own attributes, counted and rendered as before.
  RemoveMessageAuthenticators(response.get());
  auto result = std::make_unique<ResponseSummary>();
  result->code = response->code;
  result->attributeCount = static_cast<uint32_t>(response->AttrCount());
  if (summary) *summary = *result;
  handle->responsePacket = std::move(response);
  handle->lastResult = std::move(result);
  return Result::kOk;
}

}  // namespace radlink
