// The Radius handle: one configuration file's settings, its two servers with
// failover, the packets of the exchange in progress, and the process-wide
// state all handles share (engine dictionary, live handle count, locks).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/dictionary.h"
#include "core/rad_pak.h"
#include "engine/server_config.h"

namespace radlink {

struct ResponseSummary {
  uint32_t code = 0;
  uint32_t attributeCount = 0;
};

}  // namespace radlink

struct RadiusHandle {
  std::unique_ptr<radlink::ServerConfig> primary;
  std::unique_ptr<radlink::ServerConfig> backup;
  std::unique_ptr<radlink::ResponseSummary> lastResult;
  std::mutex lock;  // guards primary, backup, identifier, failCount, the switch times,
                    // signingServers
  int32_t failCount = 0;
  int32_t lastSwitchTime = 0;
  int32_t switchHoldSeconds = 0;
  // Servers (address text, port) that answered an Access-Request with a
  // valid Message-Authenticator; REQUIRE-MESSAGE-AUTHENTICATOR auto then
  // requires one in their answers.
  std::set<std::pair<std::string, int32_t>> signingServers;
  std::unique_ptr<RadPak> requestPacket;
  std::unique_ptr<RadPak> responsePacket;
  const radlink::Dictionary* dictionary = nullptr;
  std::string requestTemplate;
  std::string acctStartTemplate;
  std::string acctStopTemplate;
  std::string outputFormat;

  RadiusHandle() = default;
  RadiusHandle(const RadiusHandle&) = delete;
  RadiusHandle& operator=(const RadiusHandle&) = delete;
  ~RadiusHandle();  // releases its hold on the engine dictionary
};

namespace radlink {

// Process-wide engine state. The locks exist from load time on and are never
// re-created; no two of them are held together, and the print lock is
// always innermost.
struct EngineState {
  std::mutex dictionaryLock;  // engineDictionary, dictionaryUsers
  std::mutex countLock;       // liveHandleCount changes
  std::unique_ptr<Dictionary> engineDictionary;
  // Changed only under countLock; atomic so that End can read it under
  // dictionaryLock without holding both locks.
  std::atomic<int32_t> liveHandleCount{0};
  // Handles that refer to engineDictionary, counted from the moment
  // CreateRadiusHandle takes it: the dictionary is never freed while a handle
  // that refers to it exists or is being made.
  int32_t dictionaryUsers = 0;
};
EngineState& Engine();

constexpr const char* kDictionaryPath = "./dictionary.conf";
constexpr const char* kDefaultConfigPath = "./PacketRC.conf";

std::unique_ptr<RadiusHandle> CreateRadiusHandle(std::unique_ptr<ServerConfig> primary,
                                                 std::unique_ptr<ServerConfig> backup,
                                                 char* errText);
void FreeRadiusHandle(std::unique_ptr<RadiusHandle>* handle);
void RenewRequestPacket(RadiusHandle* handle);
void AddLiveHandle();

int32_t SwitchHoldSeconds(const ServerConfig& primary);

int32_t Initial(RadiusHandle** outHandle, const char* fileName, char* errText);
int32_t ChangeServer(RadiusHandle* handle, char* errText);
void End(RadiusHandle** handleVariable);

// Test hook: the number of live handles and whether the dictionary is loaded.
int32_t LiveHandleCount();
bool EngineDictionaryLoaded();

}  // namespace radlink
