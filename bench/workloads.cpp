/*
 * Implements the measured workloads, each a Workload whose Once does one unit of work: a bare UDP
 * exchange with the responder, a PacketSendRec exchange through one radlink handle, a
 * packet-interface encode and decode, the MD5 work that request needs, a msgkit set encode and
 * decode, and a memcpy of the same byte count. One dictionary text is loaded into the packet
 * interface and also written as dictionary.conf next to PacketRC.conf for the engine.
 * RequestDatagram encodes the request once; the floor, the MD5 reference and the reported size all
 * reuse it. MakeWorkload maps the --count kind names to the factories.
 */
#include "workloads.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/md5.h"
#include "msgkit.h"
#include "radlink.h"

namespace bench {
namespace {

// Holds every attribute and value name used by MakeRequestPacket, kAttributeLines and the REQUEST
// section of PacketRC.conf; the same text feeds the packet interface and dictionary.conf.
constexpr const char* kDictionary =
    "ATTRIBUTE User-Name 1 text\n"
    "ATTRIBUTE User-Password 2 string\n"
    "ATTRIBUTE NAS-IP-Address 4 address\n"
    "ATTRIBUTE NAS-Port 5 integer\n"
    "ATTRIBUTE Reply-Message 18 text\n"
    "ATTRIBUTE Session-Timeout 27 integer\n"
    "ATTRIBUTE Acct-Status-Type 40 integer\n"
    "ATTRIBUTE NAS-Port-Type 61 integer\n"
    "VALUE Acct-Status-Type Start 1\n"
    "VALUE Acct-Status-Type Stop 2\n"
    "VALUE NAS-Port-Type Virtual 5\n";

// Keeps the compiler from dropping work whose result is not used.
inline void Clobber() {
  // The empty asm with a memory clobber makes the compiler assume any memory may be read or
  // written, so the hashes and copies before it cannot be removed or merged.
  asm volatile("" ::: "memory");
}

// The 5-attribute Access-Request of the packet interface workloads, on a
// packet made with kSecret; the interface dictionary must be loaded.
RadPak* MakeRequestPacket() {
  // kSecret is also the secret the responder is started with and the one Codec decodes with.
  RadPak* packet = Pak_MallocRadPak(kSecret);
  Pak_SetType(packet, 1);
  Pak_SetId(packet, 9);
  Pak_AddAttr_at_vt(packet, "User-Name", "bench-user");
  Pak_AddAttr_at_vt(packet, "User-Password", "bench-password");
  Pak_AddAttr_at_vt(packet, "NAS-IP-Address", "127.0.0.1");
  Pak_AddAttr_at_vt(packet, "NAS-Port", "7");
  Pak_AddAttr_at_vt(packet, "NAS-Port-Type", "Virtual");
  return packet;
}

bool LoadInterfaceDictionary() {
  Pak_SetDictionaryBuffer(kDictionary);
  return Packinterface_init() == 0;
}

std::vector<uint8_t> RequestDatagram() {
  // A function-local static is built on the first call only; later calls return a copy. The
  // dictionary is loaded first because MakeRequestPacket names attributes.
  static const std::vector<uint8_t> datagram = [] {
    std::vector<uint8_t> octets(RADLINK_MAX_DATAGRAM);
    LoadInterfaceDictionary();
    RadPak* packet = MakeRequestPacket();
    int32_t length = 0;
    Pak_CreateRawPak_Buffer(packet, octets.data(), &length, 0);
    Pak_FreeRadPak(packet);
    // The buffer starts at RADLINK_MAX_DATAGRAM and is cut to the encoded length.
    octets.resize(static_cast<std::size_t>(length));
    return octets;
  }();
  return datagram;
}

class Floor : public Workload {
 public:
  // The destination is loopback on the responder's port, in network byte order.
  explicit Floor(uint16_t port) : datagram_(RequestDatagram()) {
    to_.sin_family = AF_INET;
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to_.sin_port = htons(port);
  }
  bool Once() override {
    // Each unit makes and closes its own socket, so socket set-up is part of the floor. Once
    // writes only locals and reads datagram_ and to_.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (sendto(fd, datagram_.data(), datagram_.size(), 0, reinterpret_cast<const sockaddr*>(&to_),
               sizeof to_) == static_cast<ssize_t>(datagram_.size())) {
      pollfd wait{fd, POLLIN, 0};
      // Waits up to 1000 ms; a timeout or error leaves ok false.
      if (poll(&wait, 1, 1000) == 1) {
        uint8_t answer[RADLINK_MAX_DATAGRAM];
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // Success needs only an answer of at least 20 octets, the RADIUS header size.
        ok = recvfrom(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from),
                      &fromSize) >= 20;
      }
    }
    close(fd);
    return ok;
  }

 private:
  std::vector<uint8_t> datagram_;
  sockaddr_in to_{};
};

class Engine : public Workload {
 public:
  // The config is read from the current folder, the work folder main changed into, after
  // WriteEngineFiles wrote it there.
  Engine() { PacketInitial(&handle_, "PacketRC.conf", nullptr); }
  ~Engine() override { PacketEnd(&handle_); }
  bool Once() override {
    // thread_local gives each thread that shares the one handle its own answer and message
    // buffers.
    thread_local std::vector<char> answer(RADLINK_ANSWER_SIZE);
    thread_local std::vector<char> messages(RADLINK_MESSAGE_SIZE);
    int32_t code = 0;
    // No server, port or code is passed, so those come from PacketRC.conf; only a result of 2
    // counts as a success.
    return PacketSendRec(handle_, nullptr, 0, nullptr, 0, kAttributeLines, &code, answer.data(),
                         messages.data()) == 2;
  }

 private:
  RadiusHandle* handle_ = nullptr;
};

class Codec : public Workload {
 public:
  Codec() : datagram_(RADLINK_MAX_DATAGRAM) {
    LoadInterfaceDictionary();
    packet_ = MakeRequestPacket();
  }
  ~Codec() override { Pak_FreeRadPak(packet_); }
  bool Once() override {
    int32_t length = 0;
    // Encodes into datagram_, then decodes that buffer with the same secret; the unit succeeds
    // only if all 5 attributes come back.
    if (Pak_CreateRawPak_Buffer(packet_, datagram_.data(), &length, 0) != 0) return false;
    RadPak* decoded = Pak_FromRawPak(datagram_.data(), kSecret);
    const bool ok = decoded != nullptr && Pak_GetPacketAttrCount(decoded) == 5;
    Pak_FreeRadPak(decoded);
    return ok;
  }

 private:
  std::vector<uint8_t> datagram_;
  RadPak* packet_ = nullptr;
};

class CodecMd5 : public Workload {
 public:
  CodecMd5() : datagram_(RequestDatagram()) {}
  // Matches the codec's MD5 work: one short hash over the secret and the 16-octet Request
  // Authenticator, and one over the whole datagram plus the secret. Clobber keeps the first digest
  // from being discarded even though the second overwrites it.
  bool Once() override {
    uint8_t digest[16];
    {
      radlink::Md5 md5;  // hiding: MD5(secret + Request Authenticator)
      md5.Update(kSecret, std::strlen(kSecret));
      md5.Update(datagram_.data() + 4, 16);
      md5.Final(digest);
    }
    Clobber();
    {
      radlink::Md5 md5;  // Response Authenticator: MD5(datagram + secret)
      md5.Update(datagram_.data(), datagram_.size());
      md5.Update(kSecret, std::strlen(kSecret));
      md5.Final(digest);
    }
    Clobber();
    return true;
  }

 private:
  std::vector<uint8_t> datagram_;
};

// 20 pairs: eleven scalars, two strings, five number arrays, one string
// array and one nested set.
TKVSet* MakeSet() {
  TKVSet* set = TKVSet_Malloc();
  // Keys run consecutively from 100 to 119, one per pair.
  int32_t key = 100;
  TKVSet_PutByte(set, key++, 7);
  TKVSet_PutShort(set, key++, -300);
  TKVSet_PutUShort(set, key++, 60000);
  TKVSet_PutInt(set, key++, -123456);
  TKVSet_PutUInt(set, key++, 4000000000u);
  TKVSet_PutBool(set, key++, 1);
  TKVSet_PutFloat(set, key++, 2.5f);
  TKVSet_PutError(set, key++, 17);
  TKVSet_PutStatus(set, key++, 3);
  TKVSet_PutSymbol(set, key++, 42);
  TKVSet_PutTime(set, key++, 1700000000);
  TKVSet_PutString(set, key++, "conference-room-7");
  TKVSet_PutString(set, key++, "alice@example.org");
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  TKVSet_PutByteArray(set, key++, bytes, 8);
  const int16_t shorts[] = {1, -2, 3, -4};
  TKVSet_PutShortArray(set, key++, shorts, 4);
  const int32_t ints[] = {10, 20, 30, 40};
  TKVSet_PutIntArray(set, key++, ints, 4);
  const uint32_t uints[] = {5, 6, 7};
  TKVSet_PutUIntArray(set, key++, uints, 3);
  const float floats[] = {0.5f, 1.5f};
  TKVSet_PutFloatArray(set, key++, floats, 2);
  const char* const texts[] = {"alpha", "beta", "gamma"};
  TKVSet_PutStringArray(set, key++, texts, 3);
  TKVSet* nested = TKVSet_Malloc();
  TKVSet_PutInt(nested, 1, 99);
  TKVSet_PutString(nested, 2, "inner");
  TKVSet_PutKVSet(set, key++, nested);
  TKVSet_Free(nested);
  return set;
}

class Msgkit : public Workload {
 public:
  // Encodes into a 32768-octet buffer; decoded_ is made once and reused by every call.
  Msgkit() : set_(MakeSet()), decoded_(TKVSet_Malloc()), buffer_(32768) {}
  ~Msgkit() override {
    TKVSet_Free(set_);
    TKVSet_Free(decoded_);
  }
  bool Once() override {
    const int32_t n =
        TKVSet_KVSet2String(set_, buffer_.data(), static_cast<int32_t>(buffer_.size()));
    // n is the encoded length; zero or less fails before any decode.
    return n > 0 && TKVSet_String2KVSet(decoded_, buffer_.data(), n) == TKV_OK;
  }

 private:
  TKVSet* set_;
  TKVSet* decoded_;
  std::vector<uint8_t> buffer_;
};

class MsgkitMemcpy : public Workload {
 public:
  // Copies the same octet count that Msgkit's encoded set has, once out and once back, standing
  // for its encode and decode.
  MsgkitMemcpy() : size_(SetStringSize()), source_(size_, 0x5a), out_(size_), back_(size_) {}
  bool Once() override {
    std::memcpy(out_.data(), source_.data(), size_);
    Clobber();
    std::memcpy(back_.data(), out_.data(), size_);
    Clobber();
    return true;
  }

 private:
  std::size_t size_;
  std::vector<uint8_t> source_, out_, back_;
};

}  // namespace

// Both files go into the current folder. The auth and accounting ports both point at the
// responder's one port, and %% writes a literal "%s = %s" output format.
bool WriteEngineFiles(uint16_t port) {
  std::FILE* dict = std::fopen("dictionary.conf", "w");
  if (dict == nullptr) return false;
  std::fputs(kDictionary, dict);
  std::fclose(dict);
  std::FILE* config = std::fopen("PacketRC.conf", "w");
  if (config == nullptr) return false;
  std::fprintf(config,
               "[CONFIG]\n"
               "SERVER-IP = 127.0.0.1\n"
               "SECRET = %s\n"
               "AUTH-PORT = %u\n"
               "ACCT-PORT = %u\n"
               "TIMES = 3\n"
               "TIMEOUT = 3\n"
               "TYPE = 1\n"
               "SHOW-FLAG = off\n"
               "SENDtimes = 1\n"
               "[CONFIG]\n"
               "[REQUEST]\n"
               "NAS-IP-Address = 127.0.0.1\n"
               "NAS-Port-Type = Virtual\n"
               "[REQUEST]\n"
               "[OUTPUT-FORMAT]  %%s = %%s\n"
               "\n"
               "[OUTPUT-FORMAT]\n",
               kSecret, static_cast<unsigned>(port), static_cast<unsigned>(port));
  std::fclose(config);
  return true;
}

std::unique_ptr<Workload> MakeFloor(uint16_t port) {
  return std::make_unique<Floor>(port);
}
std::unique_ptr<Workload> MakeEngine() {
  return std::make_unique<Engine>();
}
std::unique_ptr<Workload> MakeCodec() {
  return std::make_unique<Codec>();
}
std::unique_ptr<Workload> MakeCodecMd5() {
  return std::make_unique<CodecMd5>();
}
std::unique_ptr<Workload> MakeMsgkit() {
  return std::make_unique<Msgkit>();
}
std::unique_ptr<Workload> MakeMsgkitMemcpy() {
  return std::make_unique<MsgkitMemcpy>();
}

// The first call anywhere triggers the one-time encoding.
std::size_t RequestDatagramSize() {
  return RequestDatagram().size();
}

// Builds and frees a fresh set only to learn its encoded length.
std::size_t SetStringSize() {
  TKVSet* set = MakeSet();
  const std::size_t size = TKVSet_GetLength(set);
  TKVSet_Free(set);
  return size;
}

// An unknown kind gives nullptr, which CountMode turns into exit status 2.
std::unique_ptr<Workload> MakeWorkload(const std::string& kind, uint16_t port) {
  if (kind == "floor") return MakeFloor(port);
  if (kind == "engine") return MakeEngine();
  if (kind == "codec") return MakeCodec();
  if (kind == "codec-md5") return MakeCodecMd5();
  if (kind == "msgkit") return MakeMsgkit();
  if (kind == "msgkit-memcpy") return MakeMsgkitMemcpy();
  return nullptr;
}

}  // namespace bench
