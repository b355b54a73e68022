// Server section grammar, one setting a line:
//
//   line = blank* ( "#" anything | key separator value word* )?
//
// key, separator and value are runs of non-white-space characters; the
// separator is not looked at. Keys ignore letter case; unknown keys are
// ignored. Fewer than three words, a word longer than 511 characters, a
// SERVER-IP longer than 15 characters, an AUTH-PORT or ACCT-PORT outside
// 0..65535 (0: no port), a TIMES above kMaxTimes, a SENDtimes above
// kMaxSendTimes, a MESSAGE-AUTHENTICATOR other than yes/no, or a
// REQUIRE-MESSAGE-AUTHENTICATOR other than yes/no/auto (letter case
// ignored) make the section malformed.
#include "engine/server_config.h"

#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "core/secret_mask.h"
#include "core/secure.h"
#include "core/text_lines.h"
#include "engine/message_log.h"

namespace radlink {

ServerConfig::~ServerConfig() {
  SecureWipe(secret);
}

bool ServerConfig::SetServerIp(std::string_view address) {
  if (address.size() > kMaxServerIp) return false;
  std::memcpy(serverIp, address.data(), address.size());
  serverIp[address.size()] = '\0';
  return true;
}

void ServerConfig::SetSecret(std::string_view text) {
  SecureWipe(secret);
  secret.assign(text);
  hasSecret = true;
}

Section FindSection(std::string_view file, std::string_view header) {
  Section section;
  const std::size_t first = file.find(header);
  if (first == std::string_view::npos) return section;
  const std::size_t searchFrom = first + header.size() + 1;
  const std::size_t second =
      searchFrom <= file.size() ? file.find(header, searchFrom) : std::string_view::npos;
  if (second == std::string_view::npos) {
    section.state = Section::State::kMalformed;
    return section;
  }
  // The body ends one character before the closing header (normally the
  // line feed of the section's last line).
  const std::size_t bodyStart = first + header.size();
  section.body = file.substr(bodyStart, second - bodyStart - 1);
  section.state = Section::State::kFound;
  return section;
}

namespace {

// A decimal value within [low, high]; false (nothing stored) outside.
bool ReadBounded(std::string_view value, int32_t low, int32_t high, int32_t* out) {
  const int32_t number = ParseDecimal(value);
  if (number < low || number > high) return false;
  *out = number;
  return true;
}

Result ApplySetting(ServerConfig* config, std::string_view key, std::string_view value) {
  if (EqualsIgnoreCase(key, "SERVER-IP")) {
    if (!config->SetServerIp(value)) return Result::kMalformed;
  } else if (EqualsIgnoreCase(key, "SECRET")) {
    config->SetSecret(value);
  } else if (EqualsIgnoreCase(key, "AUTH-PORT")) {
    if (!ReadBounded(value, 0, kMaxPort, &config->authPort)) return Result::kMalformed;
  } else if (EqualsIgnoreCase(key, "ACCT-PORT")) {
    if (!ReadBounded(value, 0, kMaxPort, &config->acctPort)) return Result::kMalformed;
  } else if (EqualsIgnoreCase(key, "TIMES")) {
    if (!ReadBounded(value, INT32_MIN, kMaxTimes, &config->times)) return Result::kMalformed;
  } else if (EqualsIgnoreCase(key, "TIMEOUT")) {
    config->timeout = ParseDecimal(value);
  } else if (EqualsIgnoreCase(key, "TYPE")) {
    config->type = ParseDecimal(value);
  } else if (EqualsIgnoreCase(key, "SHOW-FLAG")) {
    SetShowFlag(EqualsIgnoreCase(value, "on") ? 1 : 0);
  } else if (EqualsIgnoreCase(key, "SENDtimes")) {
    if (!ReadBounded(value, INT32_MIN, kMaxSendTimes, &config->sendTimes))
      return Result::kMalformed;
  } else if (EqualsIgnoreCase(key, "FAIL_TIMES_TO_CHANGE_SERVER")) {
    config->failTimesToChangeServer = ParseDecimal(value);
  } else if (EqualsIgnoreCase(key, "MESSAGE-AUTHENTICATOR")) {
    if (EqualsIgnoreCase(value, "yes")) {
      config->sendMessageAuthenticator = true;
    } else if (EqualsIgnoreCase(value, "no")) {
      config->sendMessageAuthenticator = false;
    } else {
      return Result::kMalformed;
    }
  } else if (EqualsIgnoreCase(key, "REQUIRE-MESSAGE-AUTHENTICATOR")) {
    if (EqualsIgnoreCase(value, "yes")) {
      config->requireMessageAuthenticator = RequireMessageAuthenticator::kYes;
    } else if (EqualsIgnoreCase(value, "no")) {
      config->requireMessageAuthenticator = RequireMessageAuthenticator::kNo;
    } else if (EqualsIgnoreCase(value, "auto")) {
      config->requireMessageAuthenticator = RequireMessageAuthenticator::kAuto;
    } else {
      return Result::kMalformed;
    }
  }
  return Result::kOk;
}

}  // namespace

std::unique_ptr<ServerConfig> ParseServerConfig(const char* text, std::size_t size, char* errText) {
  if (text == nullptr) return nullptr;
  auto config = std::make_unique<ServerConfig>();
  TextCursor cursor{std::string_view(text, size)};
  std::string line;
  const ScopedWipe wipe(line);  // the lines hold the shared secret
  int32_t lineNumber = 0;
  while (ReadLine(&line, &cursor)) {
    ++lineNumber;
    TextCursor words{std::string_view(line)};
    SkipBlanks(&words);
    if (words.AtEnd() || words.Peek() == '#') continue;
    const std::string_view key = NextWord(&words);
    const std::string_view separator = NextWord(&words);
    const std::string_view value = NextWord(&words);
    const bool wordsFit =
        key.size() <= kMaxToken && separator.size() <= kMaxToken && value.size() <= kMaxToken;
    if (value.empty() || !wordsFit || ApplySetting(config.get(), key, value) != Result::kOk) {
      ReportMessage(errText, Format("config setting format error : \n\tline %d: %s\n\n", lineNumber,
                                    MaskSecrets(line).c_str())
                                 .c_str());
      return nullptr;
    }
  }
  if (config->sendTimes == 0) config->sendTimes = 1;
  return config;
}

}  // namespace radlink
