/*
 * Holds the process-wide engine state and the life of Radius handles. Initial reads a
 * configuration file, takes a primary and an optional backup ServerConfig from its server
 * sections, builds a handle through CreateRadiusHandle and copies the template sections into it.
 * CreateRadiusHandle loads the shared dictionary when none is loaded and counts each handle that
 * refers to it, and the destructor takes that count back. End frees a handle, and once no handle
 * is live or refers to the dictionary it frees the dictionary and stops the socket layer.
 * ChangeServer swaps primary and backup after enough failures, at most once per hold period.
 */
#include "engine/radius_handle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/log.h"
#include "core/platform.h"
#include "core/secure.h"
#include "core/text_lines.h"
#include "engine/message_log.h"

namespace radlink {

EngineState& Engine() {
  static EngineState state;
  return state;
}

namespace {
// The locks must exist once the library is loaded.
[[maybe_unused]] const bool kEngineReady = (Engine(), true);

int32_t Now() {
  return static_cast<int32_t>(std::time(nullptr));
}
}  // namespace

int32_t LiveHandleCount() {
  std::lock_guard<std::mutex> guard(Engine().countLock);
  return Engine().liveHandleCount.load();
}

bool EngineDictionaryLoaded() {
  std::lock_guard<std::mutex> guard(Engine().dictionaryLock);
  return Engine().engineDictionary != nullptr;
}

void AddLiveHandle() {
  std::lock_guard<std::mutex> guard(Engine().countLock);
  ++Engine().liveHandleCount;
}

int32_t SwitchHoldSeconds(const ServerConfig& primary) {
  // For timeout 3 and times 2 the hold is (3 + 1.5) * 2 * 1.5 = 13.5, cut to 13 seconds.
  const double hold = (primary.timeout + 1.5) * primary.times * 1.5;
  // The comparisons are negated so that a value comparing false both ways also clamps instead of
  // reaching the cast.
  if (!(hold < 2147483647.0)) return INT32_MAX;
  if (!(hold > -2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(hold);
}

}  // namespace radlink

RadiusHandle::~RadiusHandle() {
  // Only a handle given the dictionary was counted in dictionaryUsers. A handle without one, such
  // as one dropped because primary was null, takes nothing back.
  if (dictionary == nullptr) return;
  radlink::EngineState& engine = radlink::Engine();
  std::lock_guard<std::mutex> guard(engine.dictionaryLock);
  --engine.dictionaryUsers;
}

namespace radlink {

namespace {

std::unique_ptr<RadPak> NewRequestPacket(const ServerConfig& primary) {
  auto packet = std::make_unique<RadPak>();
  SetClientSecret(packet.get(), primary.hasSecret ? primary.secret.c_str() : nullptr);
  packet->code = static_cast<uint8_t>(primary.type);
  return packet;
}

}  // namespace

std::unique_ptr<RadiusHandle> CreateRadiusHandle(std::unique_ptr<ServerConfig> primary,
                                                 std::unique_ptr<ServerConfig> backup,
                                                 char* errText) {
  EngineState& engine = Engine();
  auto handle = std::make_unique<RadiusHandle>();
  {
    std::lock_guard<std::mutex> guard(engine.dictionaryLock);
    // The dictionary is loaded for the first handle only. On failure it is freed, the message goes
    // to errText and standard output, and no handle is made.
    if (!engine.engineDictionary) {
      auto dict = std::make_unique<Dictionary>();
      if (LoadDictionaryFile(dict.get(), kDictionaryPath) != 0) {
        ReportMessage(errText, "Can't read radius dictionary file!\n");
        std::fputs("Can't read radius dictionary file!\n", stdout);
        std::fflush(stdout);
        FreeDictionary(dict.get());
        return nullptr;
      }
      // Each load starts the socket layer, and End stops it when it frees the dictionary.
      engine.engineDictionary = std::move(dict);
      // The socket layer lives as long as the dictionary does.
      platform::SocketLayerStart();
    }
    if (!primary) return nullptr;
    handle->dictionary = engine.engineDictionary.get();
    // The count is taken under the same lock End checks it with, so End cannot free the dictionary
    // between taking it and counting it.
    ++engine.dictionaryUsers;
  }
  handle->requestPacket = NewRequestPacket(*primary);
  handle->primary = std::move(primary);
  handle->backup = std::move(backup);
  return handle;
}

void FreeRadiusHandle(std::unique_ptr<RadiusHandle>* handle) {
  // Resetting runs the destructor, which gives back the dictionary count but leaves
  // liveHandleCount alone. Initial uses it for a handle it has not yet counted with AddLiveHandle.
  if (handle) handle->reset();
}

void RenewRequestPacket(RadiusHandle* handle) {
  if (handle == nullptr || !handle->primary) return;
  ServerConfig& primary = *handle->primary;
  // Identifiers cycle from 1 to 255 and skip 0: 7 becomes 8, and 255 becomes 1.
  primary.identifier = primary.identifier == 255 ? 1 : static_cast<uint8_t>(primary.identifier + 1);
  handle->lastResult.reset();
  if (RadPak* packet = handle->requestPacket.get()) {
    // The same state as a new packet, without making one.
    packet->attrs.reset();
    packet->id = 0;
    std::memset(packet->authenticator, 0, sizeof packet->authenticator);
    SetClientSecret(packet, primary.hasSecret ? primary.secret.c_str() : nullptr);
    packet->code = static_cast<uint8_t>(primary.type);
  } else {
    handle->requestPacket = NewRequestPacket(primary);
  }
  handle->responsePacket.reset();
}

namespace {

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
  std::fclose(file);
  // The stack buffer held the file's secret text, so it is wiped before it goes out of scope.
  SecureWipe(buffer, sizeof buffer);
  // Read as text: a carriage return and line feed pair is one line feed.
  // Compacted in place, so no second copy of the secrets is made.
  std::string& t = *text;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Only a carriage return right before a line feed is dropped, so "a\r\nb\rc" becomes
    // "a\nb\rc".
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    t[kept++] = t[i];
  }
  // The leftover tail still holds moved bytes, so it is wiped before the resize discards it.
  SecureWipe(&t[0] + kept, t.size() - kept);
  t.resize(kept);
  return true;
}

// Parses one server section; the record, or nullptr. false when the closing
// header is missing.
bool ParseServerSection(const std::string& file, const char* header, MessageLog* log,
                        std::unique_ptr<ServerConfig>* record) {
  const Section section = FindSection(file, header);
  if (section.state == Section::State::kMalformed) return false;
  // A missing or empty section leaves record null and is not an error; only a malformed one fails.
  if (section.state == Section::State::kFound && !section.body.empty()) {
    std::vector<char> sub(kMessageSize, '\0');
    *record = ParseServerConfig(section.body.data(), section.body.size(), sub.data());
    if (!*record) log->Append(sub.data());
  }
  return true;
}

}  // namespace

int32_t Initial(RadiusHandle** outHandle, const char* fileName, char* errText) {
  if (outHandle == nullptr) return -1;
  *outHandle = nullptr;
  MessageLog log;
  EngineState& engine = Engine();

  {
    std::lock_guard<std::mutex> guard(engine.countLock);
    if (engine.liveHandleCount == 0 && !platform::SocketLayerStart()) {
      log.Report(errText, "WSAStartup() failed\n");
      return -1;
    }
  }

  // The dictionary's presence is checked before the configuration file is read, so a missing
  // dictionary fails early.
  if (std::FILE* probe = std::fopen(kDictionaryPath, "r")) {
    std::fclose(probe);
  } else {
    log.Report(errText, Format("dictionary file \"%s\" is not exist !!!", kDictionaryPath));
    return -1;
  }

  std::string name = TrimSpaces(fileName ? fileName : "");
  int32_t success = 0;
  // An empty or all-space name falls back to the default path and makes the result 1 instead of 0,
  // while the call goes on.
  if (name.empty()) {
    log.Report(errText, Format("not config file name input, use default config file name \"%s\"",
                               kDefaultConfigPath));
    name = kDefaultConfigPath;
    success = 1;
  }

  std::string file;
  const ScopedWipe wipe(file);  // the text holds the shared secrets
  if (!ReadWholeFile(name, &file)) {
    log.Report(errText, Format("config file \"%s\" is not exist !!!", name.c_str()));
    return -1;
  }
  LogPrint("config file \"%s\" is using!\n", name.c_str());

  std::unique_ptr<ServerConfig> primary, backup;
  if (!ParseServerSection(file, "[CONFIG]", &log, &primary)) {
    log.Report(errText, Format("config file \"%s\" [CONFIG] format error !!!", name.c_str()));
    return -1;
  }
  if (!ParseServerSection(file, "[CONFIG-bak]", &log, &backup)) {
    primary.reset();
    log.Report(errText, Format("config file \"%s\" [CONFIG-bak] format error !!!", name.c_str()));
    return -1;
  }
  // When [CONFIG] gives no record the backup becomes primary. Backup is then null, so ChangeServer
  // has nothing to switch to.
  if (!primary && backup) primary = std::move(backup);
  if (!primary) {
    log.Report(errText,
               Format("config file \"%s\" [CONFIG] options format error !!!", name.c_str()));
    return -1;
  }

  std::vector<char> sub(kMessageSize, '\0');
  std::unique_ptr<RadiusHandle> handle =
      CreateRadiusHandle(std::move(primary), std::move(backup), sub.data());
  if (!handle) {
    log.Report(errText, Format("not exist file dictionary.conf(%s) or other error during initial "
                               "Radius handle (%s)!!!",
                               name.c_str(), sub.data()));
    return -1;
  }

  struct TextSection {
    const char* header;
    std::string* body;
  };
  const TextSection texts[] = {{"[REQUEST]", &handle->requestTemplate},
                               {"[ACCOUNTING-start]", &handle->acctStartTemplate},
                               {"[ACCOUNTING-stop]", &handle->acctStopTemplate},
                               {"[OUTPUT-FORMAT]", &handle->outputFormat}};
  for (const TextSection& text : texts) {
    const Section section = FindSection(file, text.header);
    if (section.state == Section::State::kMalformed) {
      log.Report(errText,
                 Format("config file \"%s\" %s format error !!!", name.c_str(), text.header));
      // The handle is freed before AddLiveHandle, so the live count needs no undoing, and the
      // destructor gives back the dictionary count.
      FreeRadiusHandle(&handle);
      return -1;
    }
    text.body->assign(section.body);
  }

  AddLiveHandle();
  handle->switchHoldSeconds = SwitchHoldSeconds(*handle->primary);
  *outHandle = handle.release();
  return success;
}

int32_t ChangeServer(RadiusHandle* handle, char* errText) {
  if (handle == nullptr) {
    LogPrint("have not Radius handle !!!\n");
    return 1;
  }
  std::lock_guard<std::mutex> guard(handle->lock);
  if (!handle->backup) {
    ReportMessage(errText, "not second server config !!!");
    return 1;
  }
  const int32_t n = handle->primary->failTimesToChangeServer;
  // A threshold of 0 turns switching off.
  if (n == 0) return 0;
  const int64_t holdEnd = int64_t{handle->lastSwitchTime} + handle->switchHoldSeconds;
  // With n 3, a hold of 13 and the last switch at 100, a third failure at time 120 swaps the
  // servers since 113 < 120. The count goes back to 0 even when the hold has not passed.
  if (handle->failCount >= n) {
    const int32_t now = Now();
    if (holdEnd < now) {
      handle->lastSwitchTime = now;
      std::swap(handle->primary, handle->backup);
      ReportMessage(errText, "change server config !!!\n\n");
    }
    handle->failCount = 0;
    return 0;
  }
  // One failure short of the threshold, an expired hold is recomputed from the current primary.
  if (int64_t{handle->failCount} >= int64_t{n} - 1) {
    if (holdEnd < Now()) handle->switchHoldSeconds = SwitchHoldSeconds(*handle->primary);
  }
  return 0;
}

void End(RadiusHandle** handleVariable) {
  if (handleVariable == nullptr || *handleVariable == nullptr) return;
  EngineState& engine = Engine();
  {
    std::lock_guard<std::mutex> guard(engine.countLock);
    --engine.liveHandleCount;
  }
  // The destructor takes dictionaryLock itself, so the lock below is taken only after the delete.
  delete *handleVariable;
  *handleVariable = nullptr;
  std::lock_guard<std::mutex> guard(engine.dictionaryLock);
  if (!engine.engineDictionary || engine.dictionaryUsers != 0) return;
  // The dictionary and socket layer are released only when no handle refers to the dictionary and
  // none is live.
  if (engine.liveHandleCount.load() != 0) return;
  LogPrint("\n\nrelease dictionary memory -----------\n\n");
  FreeDictionary(engine.engineDictionary.get());
  engine.engineDictionary.reset();
  platform::SocketLayerStop();
}

}  // namespace radlink
