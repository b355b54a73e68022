// RadPak: one RADIUS packet under construction or received, and AttrPair,
// one of its attributes with the value already in wire form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/chain.h"
#include "core/dictionary.h"

namespace radlink {

constexpr int32_t kVendorSpecific = 26;
constexpr int32_t kUserPassword = 2;
constexpr int32_t kMessageAuthenticator = 80;
constexpr std::size_t kMessageAuthenticatorSize = 16;  // its value; 18 octets on the wire
constexpr std::size_t kMaxValueLength = 253;

struct AttrPair {
  int32_t code = 0;
  int32_t type = 0;
  std::vector<uint8_t> value;  // empty when length is 0
  uint8_t length = 0;
  // The vendor's layout, kept by value: a packet belongs to its caller until
  // Pak_FreeRadPak and stays readable after the dictionary that built it is
  // freed (Packinterface_end), so it holds nothing that points into one.
  std::optional<DictVendorCodeSize> vendorSize;
  Chain<AttrPair>::Node* node = nullptr;
  // The dictionary a pair is built with; read only while it is being built.
  const Dictionary* dict = nullptr;

  void SetValue(std::vector<uint8_t> octets) {
    value = std::move(octets);
    length = static_cast<uint8_t>(value.size());
  }
};

using AttrChain = Chain<AttrPair>;

// The library's fallback shared secret, a build setting.
const char* FallbackSecret();

}  // namespace radlink

struct RadPak {
  uint8_t code = 0;
  bool hasSecret = false;
  std::string secret;
  std::unique_ptr<radlink::AttrChain> attrs;
  uint8_t authenticator[16] = {};
  uint8_t id = 0;

  RadPak() = default;
  RadPak(const RadPak&) = delete;
  RadPak& operator=(const RadPak&) = delete;
  ~RadPak();

  // Copies text, or the fallback secret when text is null or empty.
  void SetSecretOrFallback(const char* text);
  void ClearSecret();
  std::size_t AttrCount() const { return attrs ? attrs->Count() : 0; }
};

namespace radlink {

// A new packet with the given secret (fallback when null or empty).
std::unique_ptr<RadPak> NewRadPak(const char* secret);
// 0, or -1 with "Secret must not be empty in clients.conf!\n" for an absent
// or empty secret (the packet is then left without one).
int32_t SetClientSecret(RadPak* packet, const char* secret);
// Deep copy; nullptr for a null packet or when memory runs out.
std::unique_ptr<RadPak> CopyRadPak(const RadPak* packet);

}  // namespace radlink
