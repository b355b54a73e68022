// The platform layer of radlink: the strong random source, the socket layer
// and IPv4 address conversion. One implementation file per platform
// (platform_posix.cpp, platform_windows.cpp), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace radlink {
namespace platform {

// Fills out with size bytes from the operating system's cryptographically
// strong source. False when the source fails: the caller refuses its work.
bool SecureRandom(uint8_t* out, std::size_t size);

// Starts and stops the socket layer (Windows Sockets 2.1; nothing on POSIX).
// Both are idempotent: a second start while started does nothing.
bool SocketLayerStart();
void SocketLayerStop();

using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

enum class Wait { kReady, kTimeout, kInterrupted, kFailed, kNotReady };

Socket OpenUdpSocket();
void CloseSocket(Socket socket);
// Waits at most milliseconds (0: only looks) for the socket to be writable or
// readable. POSIX waits with poll(), which takes any descriptor number;
// Windows with select(), whose sets are not limited by the socket's value.
Wait WaitWritable(Socket socket, long milliseconds);
Wait WaitReadable(Socket socket, long milliseconds);
// Octets sent, or -1.
long SendTo(Socket socket, const uint8_t* data, std::size_t size, uint32_t address, uint16_t port);
// Octets received (at most capacity), or -1. address is in network byte
// order, port in host order.
long ReceiveFrom(Socket socket, uint8_t* buffer, std::size_t capacity, uint32_t* address,
                 uint16_t* port);
// The socket's number as the platform shows it in messages.
int SocketNumber(Socket socket);

// Dotted IPv4 text to an address in network byte order, by the rules of the
// platform's inet_addr: all bits set when the text is no address.
uint32_t InetAddr(const char* text);

}  // namespace platform
}  // namespace radlink
