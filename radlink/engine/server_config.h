// PacketRC.conf: its sections and the settings of one server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace radlink {

// Bounds of the numeric keys. Ports are 16-bit. TIMES and SENDtimes bound the
// datagrams one request may send (TIMES x SENDtimes, and up to three bursts
// per attempt when sends fail); values of 0 or below keep their meaning (one
// attempt; a burst that sends nothing).
constexpr int32_t kMaxPort = 65535;
constexpr int32_t kMaxTimes = 100;
constexpr int32_t kMaxSendTimes = 10;

// REQUIRE-MESSAGE-AUTHENTICATOR: whether an Access-Request's answer must
// carry a Message-Authenticator. kAuto requires it from a server once that
// server has sent a valid one (remembered per handle).
enum class RequireMessageAuthenticator { kNo, kYes, kAuto };

struct ServerConfig {
  static constexpr std::size_t kMaxServerIp = 15;

  char serverIp[kMaxServerIp + 1] = {};
  bool hasSecret = false;
  std::string secret;
  int32_t authPort = 0;
  int32_t acctPort = 0;
  int32_t failTimesToChangeServer = 3;
  int32_t requestPort = 0;
  int32_t times = 3;
  int32_t timeout = 3;
  int32_t type = 0;
  uint8_t identifier = 0;
  int32_t sendTimes = 1;
  bool sendMessageAuthenticator = true;  // MESSAGE-AUTHENTICATOR
  RequireMessageAuthenticator requireMessageAuthenticator = RequireMessageAuthenticator::kAuto;

  ServerConfig() = default;
  // Copies every member; the destructor wipes the secret of each copy.
  ServerConfig(const ServerConfig&) = default;
  ServerConfig& operator=(const ServerConfig&) = delete;
  ~ServerConfig();

  // False when address is longer than kMaxServerIp (nothing changed then).
  bool SetServerIp(std::string_view address);
  void SetSecret(std::string_view text);
};

// Where a section's body lies in the file text.
struct Section {
  enum class State { kAbsent, kFound, kMalformed } state = State::kAbsent;
  std::string_view body;
};

// Finds the section between the first two occurrences of header.
Section FindSection(std::string_view file, std::string_view header);

// Parses a server section's body. nullptr when text is absent or a line is
// malformed; the message has then been reported into errText (may be null).
// A SHOW-FLAG line sets the library's diagnostic switch.
std::unique_ptr<ServerConfig> ParseServerConfig(const char* text, std::size_t size, char* errText);

}  // namespace radlink
