/*
 * Implements the bounds-checked cursor steps of ByteReader and ByteWriter. Each operation compares
 * the request with Remaining() before touching memory. Only on success does it copy, hand out a
 * pointer and advance position_, so a failed call leaves the cursor where it was and writes no
 * output. Byte order comes from the byte_order.h helpers; memchr, memcpy and memset do the bulk
 * work.
 */
#include "byte_reader.h"

#include <cstring>

#include "byte_order.h"

namespace msgkit {

bool ByteReader::ReadU8(uint8_t* out) {
  if (Remaining() < 1) return false;
  *out = data_[position_];
  position_ += 1;
  return true;
}

bool ByteReader::ReadBE16(uint16_t* out) {
  if (Remaining() < 2) return false;
  *out = LoadBE16(data_ + position_);
  position_ += 2;
  return true;
}

bool ByteReader::ReadBE32(uint32_t* out) {
  if (Remaining() < 4) return false;
  *out = LoadBE32(data_ + position_);
  position_ += 4;
  return true;
}

bool ByteReader::ReadSpan(size_t n, const uint8_t** out) {
  if (Remaining() < n) return false;
  *out = data_ + position_;
  position_ += n;
  return true;
}

bool ByteReader::Skip(size_t n) {
  if (Remaining() < n) return false;
  position_ += n;
  return true;
}

// The NUL search is bounded by the remaining bytes, so an unterminated tail fails instead of
// running past the end. The handed-out length counts the NUL: "ab\0" gives 3.
bool ByteReader::ReadTerminated(const uint8_t** out, size_t* lengthWithNul) {
  const size_t remaining = Remaining();
  if (remaining == 0) return false;
  const void* nul = std::memchr(data_ + position_, 0, remaining);
  if (nul == nullptr) return false;
  const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data_ + position_)) + 1;
  *lengthWithNul = n;
  return ReadSpan(n, out);
}

// The sub-reader starts at position 0 over exactly n bytes, and this reader has already moved past
// them, so the two never read the same bytes.
bool ByteReader::Split(size_t n, ByteReader* out) {
  const uint8_t* start = nullptr;
  if (!ReadSpan(n, &start)) return false;
  *out = ByteReader(start, n);
  return true;
}

bool ByteWriter::WriteU8(uint8_t value) {
  if (Remaining() < 1) return false;
  data_[position_] = value;
  position_ += 1;
  return true;
}

bool ByteWriter::WriteBE16(uint16_t value) {
  if (Remaining() < 2) return false;
  StoreBE16(data_ + position_, value);
  position_ += 2;
  return true;
}

bool ByteWriter::WriteBE32(uint32_t value) {
  if (Remaining() < 4) return false;
  StoreBE32(data_ + position_, value);
  position_ += 4;
  return true;
}

bool ByteWriter::WriteBytes(const uint8_t* bytes, size_t n) {
  if (Remaining() < n) return false;
  // A zero-length write skips memcpy, so a null bytes pointer with n of 0 is never passed to it.
  if (n != 0) std::memcpy(data_ + position_, bytes, n);
  position_ += n;
  return true;
}

bool ByteWriter::WriteZeros(size_t n) {
  if (Remaining() < n) return false;
  if (n != 0) std::memset(data_ + position_, 0, n);
  position_ += n;
  return true;
}

bool ByteWriter::Reserve(size_t n, uint8_t** out) {
  if (Remaining() < n) return false;
  *out = data_ + position_;
  position_ += n;
  return true;
}

}  // namespace msgkit
