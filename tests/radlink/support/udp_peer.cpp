// The test peer's own small socket layer: Windows Sockets or POSIX.
#include "udp_peer.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_type = int;
using native_socket = SOCKET;
using length_type = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using socklen_type = socklen_t;
using native_socket = int;
using length_type = size_t;
#endif

namespace radlink_test {

namespace {
#if defined(_WIN32)
// The handle is kept as std::intptr_t so the header needs no platform socket types.
void CloseNative(std::intptr_t s) {
  closesocket(static_cast<SOCKET>(s));
}
// Lives as a function-local static, so Winsock starts before the first socket and is cleaned up at
// program exit.
struct WinsockUser {
  WinsockUser() {
    WSADATA data;
    WSAStartup(0x0202, &data);
  }
  ~WinsockUser() { WSACleanup(); }
};
#else
void CloseNative(std::intptr_t s) {
  close(static_cast<int>(s));
}
#endif
}  // namespace

UdpPeer::UdpPeer() {
#if defined(_WIN32)
  static WinsockUser winsock;
#endif
  // A failed socket() becomes -1 after the cast on both platforms, so the check below catches it.
  socket_ = static_cast<std::intptr_t>(::socket(AF_INET, SOCK_DGRAM, 0));
  if (socket_ < 0) return;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, read back below.
  local.sin_port = 0;
  if (bind(static_cast<native_socket>(socket_), reinterpret_cast<sockaddr*>(&local),
           sizeof local) != 0)
    return;
  socklen_type size = sizeof local;
  // getsockname returns the bound port; it is converted to host order to match PeerAddress.
  getsockname(static_cast<native_socket>(socket_), reinterpret_cast<sockaddr*>(&local), &size);
  port_ = ntohs(local.sin_port);
  // Set only once the socket is bound; on any earlier return ok() stays false and port() is 0.
  ok_ = true;
}

UdpPeer::~UdpPeer() {
  // Closes the socket even when binding failed.
  if (socket_ >= 0) CloseNative(socket_);
}

bool UdpPeer::Receive(std::vector<uint8_t>* data, PeerAddress* from, int timeoutMs) {
  const native_socket s = static_cast<native_socket>(socket_);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval timeout{};
  timeout.tv_sec = timeoutMs / 1000;
  // The timeout is split into seconds and microseconds: 1500 ms gives 1 s and 500000 us.
  timeout.tv_usec = (timeoutMs % 1000) * 1000;
  // Returns false on timeout or select error without reading.
  if (select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &timeout) <= 0) return false;
  // Sized to 4096, the largest RADIUS packet, then shrunk to the received length.
  data->assign(4096, 0);
  sockaddr_in sender{};
  socklen_type size = sizeof sender;
  const auto n =
      recvfrom(s, reinterpret_cast<char*>(data->data()), static_cast<length_type>(data->size()), 0,
               reinterpret_cast<sockaddr*>(&sender), &size);
  if (n < 0) return false;
  data->resize(static_cast<std::size_t>(n));
  if (from) {
    // The address stays in network byte order; only the port is converted.
    from->address = sender.sin_addr.s_addr;
    from->port = ntohs(sender.sin_port);
  }
  return true;
}

bool UdpPeer::Send(const std::vector<uint8_t>& data, const PeerAddress& to) {
  sockaddr_in dest{};
  dest.sin_family = AF_INET;
  dest.sin_addr.s_addr = to.address;
  dest.sin_port = htons(to.port);
  const auto n = sendto(
      static_cast<native_socket>(socket_), reinterpret_cast<const char*>(data.data()),
      static_cast<length_type>(data.size()), 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest);
  // A send counts only when the whole datagram went out.
  return n >= 0 && static_cast<size_t>(n) == data.size();
}

}  // namespace radlink_test
