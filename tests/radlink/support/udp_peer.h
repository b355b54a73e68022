// A UDP socket bound to 127.0.0.1 for the tests' scripted RADIUS responder.
#pragma once

#include <cstdint>
#include <vector>

namespace radlink_test {

struct PeerAddress {
  uint32_t address = 0;  // network byte order
  uint16_t port = 0;     // host byte order
};

class UdpPeer {
 public:
  UdpPeer();  // binds 127.0.0.1 on a port the system chooses
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }
  // Waits up to timeoutMs for one datagram.
  bool Receive(std::vector<uint8_t>* data, PeerAddress* from, int timeoutMs);
  bool Send(const std::vector<uint8_t>& data, const PeerAddress& to);

 private:
  std::intptr_t socket_;
  uint16_t port_ = 0;
  bool ok_ = false;
};

}  // namespace radlink_test
