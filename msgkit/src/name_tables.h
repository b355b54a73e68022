// The built-in names of message identifiers and attribute keys, used only
// when a message is printed. Each table ends with a record whose id is 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msgkit {

struct NameRecord {
  uint32_t id;
  char name[64];  // NUL-terminated and NUL-padded
};

constexpr size_t kMessageNameCount = 237;
constexpr size_t kAttributeNameCount = 161;

// Each holds its named records followed by the end record {0, "NULL"}.
extern const NameRecord MessageNames[kMessageNameCount + 1];
extern const NameRecord AttributeNames[kAttributeNameCount + 1];

// The name recorded for `id`, or null when there is none (0 never has one).
const char* FindMessageName(uint32_t id);
const char* FindAttributeName(uint32_t id);

}  // namespace msgkit
