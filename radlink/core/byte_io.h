// Big-endian helpers, the one bounded reader through which every received or
// caller-supplied byte is read, and its mirror, the bounded writer through
// which every encoded byte is written. Nothing else indexes raw input
// buffers or writes into an output buffer by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace radlink {

inline void StoreBE16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v >> 8);
  out[1] = static_cast<uint8_t>(v);
}

inline void StoreBE32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
}

inline uint16_t LoadBE16(const uint8_t* in) {
  return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

inline uint32_t LoadBE32(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

// Reads forward over (data, size). Every fetch fails without consuming when
// fewer bytes remain than it needs.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

  std::size_t remaining() const { return size_ - pos_; }
  std::size_t position() const { return pos_; }
  const uint8_t* current() const { return data_ + pos_; }

  bool ReadU8(uint8_t* out) {
    if (remaining() < 1) return false;
    *out = data_[pos_++];
    return true;
  }
  bool ReadBE16(uint16_t* out) {
    if (remaining() < 2) return false;
    *out = LoadBE16(data_ + pos_);
    pos_ += 2;
    return true;
  }
  bool ReadBE32(uint32_t* out) {
    if (remaining() < 4) return false;
    *out = LoadBE32(data_ + pos_);
    pos_ += 4;
    return true;
  }
  bool ReadBytes(uint8_t* out, std::size_t n) {
    if (remaining() < n) return false;
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A sub-reader over the next n bytes, which this reader then skips.
  bool Take(std::size_t n, ByteReader* sub) {
    if (remaining() < n) return false;
    *sub = ByteReader(data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    if (remaining() < n) return false;
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};

// Writes forward into (data, capacity). Every write fails without writing
// anything when fewer bytes remain than it needs.
class ByteWriter {
 public:
  ByteWriter(uint8_t* data, std::size_t capacity) : data_(data), capacity_(data ? capacity : 0) {}

  std::size_t remaining() const { return capacity_ - pos_; }
  std::size_t position() const { return pos_; }

  bool WriteU8(uint8_t v) {
    if (remaining() < 1) return false;
    data_[pos_++] = v;
    return true;
  }
  bool WriteBE16(uint16_t v) {
    if (remaining() < 2) return false;
    StoreBE16(data_ + pos_, v);
    pos_ += 2;
    return true;
  }
  bool WriteBytes(const uint8_t* in, std::size_t n) {
    if (remaining() < n) return false;
    if (n) std::memcpy(data_ + pos_, in, n);
    pos_ += n;
    return true;
  }
  // Hands out the next n bytes for the caller to fill, and moves past them.
  bool Reserve(std::size_t n, uint8_t** out) {
    if (remaining() < n) return false;
    *out = data_ + pos_;
    pos_ += n;
    return true;
  }

 private:
  uint8_t* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace radlink
