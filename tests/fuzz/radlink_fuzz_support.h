// Helpers of the radlink fuzz targets: the test dictionary (shared with the
// radlink tests), a quiet library, exact-size buffers (AddressSanitizer sees
// every octet written past their end) and a walk over every query export of
// a packet.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"
#include "fuzz_support.h"
#include "radlink.h"
#include "support/test_dictionary.h"

namespace fuzz {

// Diagnostics would drown the fuzzer's own output and slow it down.
inline void QuietRadlink() {
  radlink::SetShowFlag(0);
}

constexpr int32_t kTypedQueryAttrs = 32;

// Exact-size heap buffers for the fixed sizes the header states.
struct QueryBuffers {
  std::vector<char> text = std::vector<char>(RADLINK_ATTR_BUFFER);
  std::vector<uint8_t> octets = std::vector<uint8_t>(RADLINK_ATTR_BUFFER);
  std::vector<char> name = std::vector<char>(RADLINK_NAME_BUFFER);
  std::vector<char> value = std::vector<char>(RADLINK_NAME_BUFFER);
};

inline bool Terminated(const std::vector<char>& buffer) {
  return std::memchr(buffer.data(), '\0', buffer.size()) != nullptr;
}

// One attribute as Pak_GetAttr_ByIndex reports it.
struct IndexedAttr {
  uint32_t code = 0, vendorId = 0, vendorType = 0, type = 0;
  std::vector<uint8_t> data;
};

// Runs every query export over every attribute of packet and checks what the
// header promises about each answer. Returns the attributes by index.
inline std::vector<IndexedAttr> QueryEverything(const RadPak* packet) {
  QueryBuffers b;
  std::vector<IndexedAttr> seen;
  const int32_t count = Pak_GetPacketAttrCount(packet);
  FUZZ_CHECK(count >= 0);
  (void)Pak_GetType(packet);
  (void)Pak_GetId(packet);
  (void)Pak_GetSecret(packet);
  for (int32_t i = -1; i <= count; ++i) {
    IndexedAttr attr;
    uint32_t length = 0;
    const int32_t byIndex =
        Pak_GetAttr_ByIndex(packet, i, &attr.code, &attr.vendorId, &attr.vendorType, &attr.type,
                            b.octets.data(), &length);
    FUZZ_CHECK(byIndex == 0 || byIndex == 1 || byIndex == -1);
    if (i >= 0 && i < count && byIndex == 0) {
      FUZZ_CHECK(length <= b.octets.size());
      attr.data.assign(b.octets.begin(), b.octets.begin() + static_cast<std::ptrdiff_t>(length));
    }
    b.name.assign(b.name.size(), '\x55');
    b.value.assign(b.value.size(), '\x55');
    FUZZ_CHECK(Pak_GetAttr_at_vt(packet, i, b.name.data(), b.value.data()) == 0);
    FUZZ_CHECK(Terminated(b.name) && Terminated(b.value));
    if (i < 0 || i >= count) continue;
    seen.push_back(attr);

    // The typed queries by the attribute's own key, at every index that can
    // match and one past; for the first attributes only, so that a datagram
    // of two thousand empty attributes stays fast to check.
    const auto code = static_cast<int32_t>(attr.code);
    const auto vendorId = static_cast<int32_t>(attr.vendorId);
    const auto vendorType = static_cast<int32_t>(attr.vendorType);
    if (i >= kTypedQueryAttrs) continue;
    for (uint32_t k = 0;
         k <= static_cast<uint32_t>(count) && k <= static_cast<uint32_t>(kTypedQueryAttrs); ++k) {
      b.text.assign(b.text.size(), '\x55');
      const int32_t text = Pak_GetAttr_Text(packet, code, vendorId, vendorType, k, b.text.data());
      if (text == 0) FUZZ_CHECK(Terminated(b.text));
      uint32_t number = 0, address = 0, octetsLength = 0;
      const int32_t asInt = Pak_GetAttr_Int(packet, code, vendorId, vendorType, k, &number);
      const int32_t asAddress =
          Pak_GetAttr_Address(packet, code, vendorId, vendorType, k, &address);
      const int32_t asOctets =
          Pak_GetAttr_Octets(packet, code, vendorId, vendorType, k, b.octets.data(), &octetsLength);
      if (asOctets == 0) FUZZ_CHECK(octetsLength <= b.octets.size());
      FUZZ_CHECK(text >= -1 && text <= 1 && asInt >= -1 && asInt <= 1);
      FUZZ_CHECK(asAddress >= -1 && asAddress <= 1 && asOctets >= -1 && asOctets <= 1);
      if (text == 1 && asInt == 1 && asAddress == 1 && asOctets == 1) break;  // past the last match
    }
    FUZZ_CHECK(Pak_CompareAttrType(code, vendorId, vendorType, code, vendorId, vendorType) == 1);
  }
  return seen;
}

// Deletes through every deletion export, by what the queries report, until
// the packet is empty; each round must remove something.
inline void DeleteEverything(RadPak* packet) {
  QueryBuffers b;
  int32_t count = Pak_GetPacketAttrCount(packet);
  for (int round = 0; count > 0; ++round) {
    IndexedAttr a;
    uint32_t length = 0;
    FUZZ_CHECK(Pak_GetAttr_ByIndex(packet, 0, &a.code, &a.vendorId, &a.vendorType, &a.type,
                                   b.octets.data(), &length) >= -1);
    const auto code = static_cast<int32_t>(a.code);
    const auto vendorId = static_cast<int32_t>(a.vendorId);
    const auto vendorType = static_cast<int32_t>(a.vendorType);
    uint32_t number = 0;
    switch (round % 5) {
      case 0:
        if (Pak_GetAttr_Text(packet, code, vendorId, vendorType, 0, b.text.data()) == 0)
          (void)Pak_DelAttr_Text(packet, code, vendorId, vendorType, b.text.data(), 0);
        break;
      case 1:
        if (Pak_GetAttr_Int(packet, code, vendorId, vendorType, 0, &number) == 0)
          (void)Pak_DelAttr_Int(packet, code, vendorId, vendorType, number, 0);
        break;
      case 2:
        if (Pak_GetAttr_Address(packet, code, vendorId, vendorType, 0, &number) == 0)
          (void)Pak_DelAttr_Address(packet, code, vendorId, vendorType, number, 0);
        break;
      case 3:
        if (Pak_GetAttr_Octets(packet, code, vendorId, vendorType, 0, b.octets.data(), &length) ==
            0)
          (void)Pak_DelAttr_Octets(packet, code, vendorId, vendorType, b.octets.data(),
                                   static_cast<int32_t>(length), 0);
        break;
      default:
        (void)Pak_DelAttr_ByCode(packet, code, vendorId, vendorType, 0);
        break;
    }
    int32_t now = Pak_GetPacketAttrCount(packet);
    if (now == count) {
      FUZZ_CHECK(Pak_DelAttr_ByIndex(packet, 0) == 0);
      now = Pak_GetPacketAttrCount(packet);
    }
    FUZZ_CHECK(now < count);
    count = now;
  }
}

}  // namespace fuzz
