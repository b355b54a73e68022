// Bounded access to caller bytes. ByteReader walks input over (pointer,
// length); every read either succeeds completely or fails without consuming
// anything. ByteWriter is its mirror for output with a fixed capacity. No
// other code indexes caller buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msgkit {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t length) : data_(data), length_(data ? length : 0) {}

  size_t Remaining() const { return length_ - position_; }
  size_t Position() const { return position_; }

  bool ReadU8(uint8_t* out);
  bool ReadBE16(uint16_t* out);
  bool ReadBE32(uint32_t* out);
  // Hands out a view of the next n bytes and consumes them.
  bool ReadSpan(size_t n, const uint8_t** out);
  bool Skip(size_t n);
  // Hands out the bytes up to and including the next NUL, and consumes
  // them; fails when no NUL remains.
  bool ReadTerminated(const uint8_t** out, size_t* lengthWithNul);
  // A reader over the next n bytes; consumes them here.
  bool Split(size_t n, ByteReader* out);

 private:
  const uint8_t* data_;
  size_t length_;
  size_t position_ = 0;
};

class ByteWriter {
 public:
  ByteWriter(uint8_t* data, size_t capacity) : data_(data), capacity_(data ? capacity : 0) {}

  size_t Remaining() const { return capacity_ - position_; }
  size_t Position() const { return position_; }

  bool WriteU8(uint8_t value);
  bool WriteBE16(uint16_t value);
  bool WriteBE32(uint32_t value);
  bool WriteBytes(const uint8_t* bytes, size_t n);
  bool WriteZeros(size_t n);
  // Hands out the next n bytes for the caller to fill, and consumes them.
  bool Reserve(size_t n, uint8_t** out);

 private:
  uint8_t* data_;
  size_t capacity_;
  size_t position_ = 0;
};

}  // namespace msgkit
