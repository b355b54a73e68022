// The measured operations. Each workload does one unit of work per call to
// Once(); Set up and torn down around the runs, so the difference of two run
// lengths under callgrind is the cost of the units alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bench {

constexpr const char* kSecret = "bench-s3cret";

// What the engine sends: three caller lines and two template lines.
constexpr const char* kAttributeLines =
    "User-Name = bench-user\nUser-Password = bench-password\nNAS-Port = 7\n";

// Writes dictionary.conf and PacketRC.conf (pointing at port) into the
// current folder.
bool WriteEngineFiles(uint16_t port);

class Workload {
 public:
  virtual ~Workload() = default;
  // One unit of work; false when it failed. Safe to call from several
  // threads at once where the workload says so.
  virtual bool Once() = 0;
};

// The floor: socket, sendto, poll, recvfrom, close with a precomputed
// Access-Request datagram. Thread-safe.
std::unique_ptr<Workload> MakeFloor(uint16_t port);
// PacketSendRec on one handle made by PacketInitial. Thread-safe.
std::unique_ptr<Workload> MakeEngine();
// Packet interface: encode and decode of a 5-attribute Access-Request with a
// User-Password.
std::unique_ptr<Workload> MakeCodec();
// The MD5 work that request needs: the password-hiding hash and a Response
// Authenticator hash over a datagram of the request's length.
std::unique_ptr<Workload> MakeCodecMd5();
// msgkit: encode and decode of a 20-pair set.
std::unique_ptr<Workload> MakeMsgkit();
// memcpy of the set string's bytes out and back.
std::unique_ptr<Workload> MakeMsgkitMemcpy();

// The request the floor sends, encoded by the packet interface (also the
// size the MD5 reference hashes).
std::size_t RequestDatagramSize();
std::size_t SetStringSize();

std::unique_ptr<Workload> MakeWorkload(const std::string& kind, uint16_t port);

}  // namespace bench
