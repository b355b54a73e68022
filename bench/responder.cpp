// bench_responder: the benchmark's RADIUS peer on loopback. Answers every
// Access-Request with an Access-Accept carrying a fixed Reply-Message and
// Session-Timeout, and every Accounting-Request with an Accounting-Response,
// each with a valid Response Authenticator for the shared secret.
//
//   bench_responder SECRET MAX-ANSWERS MAX-SECONDS
//
// Binds 127.0.0.1 on a port the system picks and writes that port as one
// line on standard output. Ends after MAX-ANSWERS answers or MAX-SECONDS
// seconds, whichever comes first, so a benchmark that dies never leaves it
// running for long; the benchmark normally stops it by its process id.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/md5.h"

namespace {

constexpr std::size_t kHeader = 20;

// The fixed attributes of every Access-Accept.
// clang-format off
const uint8_t kAcceptAttributes[] = {
    18, 9, 'W', 'e', 'l', 'c', 'o', 'm', 'e',  // Reply-Message "Welcome"
    27, 6, 0x00, 0x00, 0x0e, 0x10,             // Session-Timeout 3600
};
// clang-format on

// Builds the answer to request in out; its length, or 0 for no answer.
std::size_t Answer(const uint8_t* request, std::size_t size, const std::string& secret,
                   uint8_t* out) {
  if (size < kHeader) return 0;
  uint8_t code;
  const uint8_t* attributes = nullptr;
  std::size_t attributesSize = 0;
  if (request[0] == 1) {
    code = 2;
    attributes = kAcceptAttributes;
    attributesSize = sizeof kAcceptAttributes;
  } else if (request[0] == 4) {
    code = 5;
  } else {
    return 0;
  }
  const std::size_t length = kHeader + attributesSize;
  out[0] = code;
  out[1] = request[1];
  out[2] = static_cast<uint8_t>(length >> 8);
  out[3] = static_cast<uint8_t>(length);
  std::memcpy(out + 4, request + 4, 16);  // the Request Authenticator, for the hash
  if (attributesSize) std::memcpy(out + kHeader, attributes, attributesSize);
  radlink::Md5 md5;
  md5.Update(out, length);
  md5.Update(secret.data(), secret.size());
  md5.Final(out + 4);
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_responder SECRET MAX-ANSWERS MAX-SECONDS\n");
    return 2;
  }
  const std::string secret = argv[1];
  const long maxAnswers = std::strtol(argv[2], nullptr, 10);
  const long maxSeconds = std::strtol(argv[3], nullptr, 10);

  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 1;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) return 1;
  socklen_t selfSize = sizeof self;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfSize) != 0) return 1;
  // Blocking receives that wake up now and then to look at the clock.
  timeval wake{};
  wake.tv_usec = 200000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
  const int buffer = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  std::printf("%u\n", static_cast<unsigned>(ntohs(self.sin_port)));
  std::fflush(stdout);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
  long answered = 0;
  uint8_t request[4096];
  uint8_t reply[64];
  while (answered < maxAnswers && std::chrono::steady_clock::now() < end) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n =
        recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) continue;  // the wake-up, or an interrupted receive
    const std::size_t length = Answer(request, static_cast<std::size_t>(n), secret, reply);
    if (length == 0) continue;
    sendto(fd, reply, length, 0, reinterpret_cast<const sockaddr*>(&from), fromSize);
    ++answered;
  }
  close(fd);
  return 0;
}
