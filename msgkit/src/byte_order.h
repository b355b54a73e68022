// Big-endian load/store helpers: the only place where byte order is spelled
// out. Each helper reads or writes exactly 2 or 4 bytes at the pointer; the
// caller (ByteReader, ByteWriter) has already checked that they exist.
#pragma once

#include <cstdint>
#include <cstring>

namespace msgkit {

inline void StoreBE16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
}

inline void StoreBE32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

inline uint16_t LoadBE16(const uint8_t* in) {
  return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

inline uint32_t LoadBE32(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

// Host-order numbers inside a pair's value copy, which has no alignment
// guarantee for its items: always go through memcpy.
inline uint16_t LoadHost16(const uint8_t* in) {
  uint16_t value;
  std::memcpy(&value, in, sizeof value);
  return value;
}

inline uint32_t LoadHost32(const uint8_t* in) {
  uint32_t value;
  std::memcpy(&value, in, sizeof value);
  return value;
}

inline void StoreHost16(uint8_t* out, uint16_t value) {
  std::memcpy(out, &value, sizeof value);
}
inline void StoreHost32(uint8_t* out, uint32_t value) {
  std::memcpy(out, &value, sizeof value);
}

}  // namespace msgkit
