#include "engine/udp_transport.h"

#include <cstring>
#include <memory>

#include "core/attr_pair.h"
#include "core/byte_io.h"
#include "core/codec.h"
#include "core/secure.h"
#include "engine/log.h"
#include "engine/radius_handle.h"

namespace radlink {

namespace {

enum class Direction { kWrite, kRead };

// Waits until the socket is ready, with the diagnostics of the exchange.
// False after a time-out or a failed wait.
bool WaitReady(platform::Socket socket, long waitSeconds, Direction direction) {
  const int number = platform::SocketNumber(socket);
  for (;;) {
    const platform::Wait wait = direction == Direction::kWrite
                                    ? platform::WaitWritable(socket, waitSeconds)
                                    : platform::WaitReadable(socket, waitSeconds);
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
        if (direction == Direction::kRead) continue;  // an interrupted read wait starts again
        LogPrint("Error in select socket %d!\n", number);
        return false;
      case platform::Wait::kFailed:
        LogPrint("Error in select socket %d!\n", number);
        return false;
      case platform::Wait::kNotReady:
        LogPrint("Spurious return from select!\n");
        continue;
    }
  }
}

}  // namespace

long SendDatagram(platform::Socket socket, const Endpoint& to, const uint8_t* data,
                  std::size_t length, long waitSeconds) {
  if (!WaitReady(socket, waitSeconds, Direction::kWrite)) return -1;
  const long sent = platform::SendTo(socket, data, length, to.address, to.port);
  if (sent != static_cast<long>(length)) {
    LogPrint("Error in writing socket %d!\n", platform::SocketNumber(socket));
    return -1;
  }
  return sent;
}

long ReceiveDatagram(platform::Socket socket, Endpoint* from, uint8_t* buffer, std::size_t size,
                     long waitSeconds) {
  if (!WaitReady(socket, waitSeconds, Direction::kRead)) return -1;
  const int number = platform::SocketNumber(socket);
  // One octet more than size shows a datagram that is too large.
  uint8_t scratch[kMaxDatagram + 1];
  const std::size_t capacity = size < kMaxDatagram ? size : kMaxDatagram;
  Endpoint sender;
  const long n =
      platform::ReceiveFrom(socket, scratch, capacity + 1, &sender.address, &sender.port);
  if (n < 0) {
    LogPrint("Error in reading socket %d!\n", number);
    return -1;
  }
  if (static_cast<std::size_t>(n) > capacity) {
    LogPrint("Datagram on socket %d is larger than %d octets!\n", number,
             static_cast<int>(capacity));
    return -1;
  }
  if (static_cast<std::size_t>(n) < kHeaderSize) {
    LogPrint("Datagram on socket %d is shorter than a RADIUS header!\n", number);
    return -1;
  }
  std::memcpy(buffer, scratch, static_cast<std::size_t>(n));
  if (from) *from = sender;
  return n;
}

namespace {

// The answer checks: sender, identifier, length and Response Authenticator.
// The Length it carries, or 0 when the datagram is not the answer.
std::size_t AcceptedLength(const uint8_t* datagram, std::size_t received, const Endpoint& from,
                           const Endpoint& to, const RadPak& request) {
  if (from.address != to.address || from.port != to.port) return 0;
  ByteReader reader(datagram, received);
  uint8_t code, id;
  uint16_t length;
  if (!reader.ReadU8(&code) || !reader.ReadU8(&id) || !reader.ReadBE16(&length)) return 0;
  if (id != request.id) return 0;
  if (length < kHeaderSize || length > received) return 0;
  if (!ResponseAuthenticatorValid(datagram, received, request.authenticator, request.secret))
    return 0;
  return length;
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

int32_t ExchangeRequest(RadiusHandle* handle, uint32_t summary[2]) {
  if (handle == nullptr || !handle->primary || !handle->requestPacket) return RC_PARAMETER_ERR;
  const ServerConfig& server = *handle->primary;
  RadPak& request = *handle->requestPacket;

  Encoded encoded = EncodePacket(&request, server.identifier);
  if (encoded.status != EncodeStatus::kOk) return RC_ENCODE_ERR;
  const std::vector<uint8_t>& octets = encoded.datagram;

  ScopedSocket socket;
  if (!socket.valid()) return RC_SOCKET_ERR;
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
      if (burst == 2) return RC_SEND_ERR;
    }
    for (int32_t wait = 0; wait < server.timeout && answerLength == 0; ++wait) {
      Endpoint from;
      const long n = ReceiveDatagram(socket.get(), &from, answer, sizeof answer, 1);
      if (n < 0) continue;
      answerLength = AcceptedLength(answer, static_cast<std::size_t>(n), from, to, request);
      if (answerLength == 0) LogPrint("Drop a datagram that does not answer the request!\n");
    }
    ++attempt;
    if (answerLength != 0 || attempt >= server.times) break;
  }
  socket.Close();
  if (answerLength == 0) return RC_NO_ANSWER;

  auto response = std::make_unique<RadPak>();
  if (DecodePacket(response.get(), answer, answerLength, handle->dictionary) != 0)
    return RC_DECODE_ERR;
  auto result = std::make_unique<ResponseSummary>();
  result->code = response->code;
  result->attributeCount = static_cast<uint32_t>(response->AttrCount());
  if (summary) {
    summary[0] = result->code;
    summary[1] = result->attributeCount;
  }
  handle->responsePacket = std::move(response);
  handle->lastResult = std::move(result);
  return 0;
}

}  // namespace radlink
