// Windows implementation of the platform layer: Windows Sockets 2 and the
// system's preferred random number generator.
// winsock2.h must come before windows.h, and windows.h before bcrypt.h.
#include <winsock2.h>

#include <windows.h>

#include <bcrypt.h>

#include <atomic>

#include "core/platform.h"

namespace radlink {
namespace platform {

bool SecureRandom(uint8_t* out, std::size_t size) {
  if (size > 0xFFFFFFFFu) return false;
  const NTSTATUS status =
      BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  return status >= 0;
}

namespace {
std::atomic<bool> socketsStarted{false};
}

bool SocketLayerStart() {
  if (socketsStarted.exchange(true)) return true;
  WSADATA data;
  if (WSAStartup(0x0201, &data) != 0) {
    socketsStarted = false;
    return false;
  }
  return true;
}

void SocketLayerStop() {
  if (socketsStarted.exchange(false)) WSACleanup();
}

Socket OpenUdpSocket() {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

void CloseSocket(Socket socket) {
  if (socket != kNoSocket) closesocket(static_cast<SOCKET>(socket));
}

namespace {
// select() stays here: a Windows fd_set holds socket handles, not bit
// positions, so it has no limit on the socket's value.
Wait WaitFor(Socket socket, long milliseconds, bool forWriting) {
  const SOCKET s = static_cast<SOCKET>(socket);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  if (milliseconds < 0) milliseconds = 0;
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = (milliseconds % 1000) * 1000;
  const int n = forWriting ? select(0, nullptr, &set, nullptr, &timeout)
                           : select(0, &set, nullptr, nullptr, &timeout);
  if (n == 0) return Wait::kTimeout;
  if (n == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR ? Wait::kInterrupted : Wait::kFailed;
  return FD_ISSET(s, &set) ? Wait::kReady : Wait::kNotReady;
}
}  // namespace

Wait WaitWritable(Socket socket, long milliseconds) {
  return WaitFor(socket, milliseconds, true);
}
Wait WaitReadable(Socket socket, long milliseconds) {
  return WaitFor(socket, milliseconds, false);
}

long SendTo(Socket socket, const uint8_t* data, std::size_t size, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  const int n =
      sendto(static_cast<SOCKET>(socket), reinterpret_cast<const char*>(data),
             static_cast<int>(size), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return n == SOCKET_ERROR ? -1 : static_cast<long>(n);
}

long ReceiveFrom(Socket socket, uint8_t* buffer, std::size_t capacity, uint32_t* address,
                 uint16_t* port) {
  sockaddr_in from{};
  int fromSize = sizeof from;
  int n = recvfrom(static_cast<SOCKET>(socket), reinterpret_cast<char*>(buffer),
                   static_cast<int>(capacity), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
  if (n == SOCKET_ERROR) {
    // A datagram larger than the buffer fails here, but its first octets were
    // received: the caller sees a full buffer, as a POSIX receive truncates.
    if (WSAGetLastError() != WSAEMSGSIZE) return -1;
    n = static_cast<int>(capacity);
  }
  if (address) *address = from.sin_addr.s_addr;
  if (port) *port = ntohs(from.sin_port);
  return static_cast<long>(n);
}

int SocketNumber(Socket socket) {
  return static_cast<int>(socket);
}

uint32_t InetAddr(const char* text) {
  return text ? inet_addr(text) : 0xFFFFFFFFu;
}

}  // namespace platform
}  // namespace radlink
