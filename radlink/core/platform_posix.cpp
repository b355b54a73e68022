// POSIX implementation of the platform layer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#if defined(__linux__)
#include <sys/random.h>
#endif

#include "core/platform.h"
#include "core/secure.h"

namespace radlink {
namespace platform {

namespace {

bool FillFromKernel(uint8_t* out, std::size_t size) {
  std::size_t done = 0;
#if defined(__linux__)
  while (done < size) {
    const ssize_t n = getrandom(out + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == ENOSYS) {
      break;  // old kernel: fall back to the device below
    } else {
      return false;
    }
  }
  if (done == size) return true;
#endif
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

// Random bytes are drawn from the kernel in batches, so one system call
// serves many Request Authenticators. Each thread has its own batch; bytes
// handed out are wiped from it, and a forked child starts with an empty one,
// so parent and child never hand out the same bytes.
struct RandomPool {
  uint8_t bytes[256];
  std::size_t left;
};
thread_local RandomPool pool{{}, 0};

void ForgetPool() {
  SecureWipe(pool.bytes, sizeof pool.bytes);
  pool.left = 0;
}

}  // namespace

bool SecureRandom(uint8_t* out, std::size_t size) {
  static const bool forkHandler = pthread_atfork(nullptr, nullptr, ForgetPool) == 0;
  if (!forkHandler || size > sizeof pool.bytes) return FillFromKernel(out, size);
  if (pool.left < size) {
    if (!FillFromKernel(pool.bytes, sizeof pool.bytes)) return false;
    pool.left = sizeof pool.bytes;
  }
  uint8_t* from = pool.bytes + (sizeof pool.bytes - pool.left);
  std::memcpy(out, from, size);
  SecureWipe(from, size);
  pool.left -= size;
  return true;
}

bool SocketLayerStart() {
  return true;
}
void SocketLayerStop() {}

Socket OpenUdpSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  return fd < 0 ? kNoSocket : static_cast<Socket>(fd);
}

void CloseSocket(Socket socket) {
  if (socket != kNoSocket) close(static_cast<int>(socket));
}

namespace {
// poll(), not select(): a descriptor of 1024 or more (FD_SETSIZE) is common
// inside a large host process and select() cannot wait for it.
Wait WaitFor(Socket socket, long milliseconds, bool forWriting) {
  pollfd entry{};
  entry.fd = static_cast<int>(socket);
  entry.events = forWriting ? POLLOUT : POLLIN;
  if (entry.fd < 0) return Wait::kFailed;
  const int timeout = milliseconds < 0         ? 0
                      : milliseconds > INT_MAX ? INT_MAX
                                               : static_cast<int>(milliseconds);
  const int n = poll(&entry, 1, timeout);
  if (n == 0) return Wait::kTimeout;
  if (n < 0) return errno == EINTR ? Wait::kInterrupted : Wait::kFailed;
  if (entry.revents & POLLNVAL) return Wait::kFailed;
  // An error or hang-up is left to the send or receive that follows, which
  // reports it, as select() marks such a socket ready too.
  if (entry.revents & (entry.events | POLLERR | POLLHUP)) return Wait::kReady;
  return Wait::kNotReady;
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
  const ssize_t n = sendto(static_cast<int>(socket), data, size, 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return static_cast<long>(n);
}

long ReceiveFrom(Socket socket, uint8_t* buffer, std::size_t capacity, uint32_t* address,
                 uint16_t* port) {
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  const ssize_t n = recvfrom(static_cast<int>(socket), buffer, capacity, 0,
                             reinterpret_cast<sockaddr*>(&from), &fromSize);
  if (n < 0) return -1;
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
