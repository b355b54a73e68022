/*
 * Validates, sizes, writes and binds StringArray value blocks. A block being built is measured by
 * StringBlockSizeFor, given StringBlockStorageSize bytes, written by FillStringBlock and then
 * bound. A block read in is first checked by InspectStringBlock or StringsFillBlock so that count,
 * slots and strings fill it exactly. Only then does BindStringTable point its table at the
 * strings.
 */
#include "string_array.h"

#include <cstring>

#include "byte_order.h"
#include "byte_reader.h"

namespace msgkit {
namespace {

// Slots hold real pointers only where a pointer fits in 4 bytes.
constexpr bool kPointersFitSlots = sizeof(const char*) == kStringSlotWidth;

// Rounds up to pointer alignment; offset 13 with 8-byte alignment gives 16.
size_t AlignedForPointers(size_t offset) {
  const size_t align = alignof(const char*);
  return (offset + align - 1) / align * align;
}

// Every string costs at least its slot and its NUL, which bounds how many a
// block of `size` bytes can hold without reading its count.
size_t MaxStringsIn(uint32_t size) {
  // Size 12 allows (12 - 4) / 5 = 1 string. Sizes below 4 allow none.
  return size < kStringSlotWidth ? 0 : (size - kStringSlotWidth) / (kStringSlotWidth + 1);
}

}  // namespace

bool StringsFillBlock(uint32_t n, const uint8_t* block, uint32_t size) {
  // This cheap bound rejects a huge count before any reading, so n * 4 cannot run past the block.
  if (n > MaxStringsIn(size)) return false;
  ByteReader reader(block, size);
  // Steps over the count and the n slots. The strings follow, each of which must end in a NUL
  // inside the block.
  if (!reader.Skip(kStringSlotWidth + static_cast<size_t>(n) * kStringSlotWidth)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* text = nullptr;
    size_t lengthWithNul = 0;
    if (!reader.ReadTerminated(&text, &lengthWithNul)) return false;
  }
  // Trailing bytes after the last string make the block malformed.
  return reader.Remaining() == 0;
}

bool InspectStringBlock(const uint8_t* block, uint32_t size, uint32_t* count) {
  ByteReader reader(block, size);
  const uint8_t* countBytes = nullptr;
  if (!reader.ReadSpan(4, &countBytes)) return false;
  const uint32_t n = LoadHost32(countBytes);
  if (!StringsFillBlock(n, block, size)) return false;
  *count = n;
  return true;
}

// With 8-byte pointers and size 13: align to 16, plus room for 1 pointer, 16 + 8 = 24 bytes.
size_t StringBlockStorageSize(uint32_t size) {
  if (kPointersFitSlots) return size;
  return AlignedForPointers(size) + MaxStringsIn(size) * sizeof(const char*);
}

const char* const* BindStringTable(uint8_t* block, uint32_t size, uint32_t* count) {
  uint32_t n = 0;
  if (!InspectStringBlock(block, size, &n)) return nullptr;
  if (count != nullptr) *count = n;
  uint8_t* slots = block + kStringSlotWidth;
  const char* text =
      reinterpret_cast<const char*>(slots + static_cast<size_t>(n) * kStringSlotWidth);
  const char** table = kPointersFitSlots
                           ? reinterpret_cast<const char**>(slots)
                           : reinterpret_cast<const char**>(block + AlignedForPointers(size));
  for (uint32_t i = 0; i < n; ++i) {
    if (kPointersFitSlots) {
      // With 4-byte pointers the slot holds the string's address itself.
      std::memcpy(slots + static_cast<size_t>(i) * kStringSlotWidth, &text, sizeof text);
    } else {
      // With wider pointers the slot keeps the offset, and the real pointer goes into the table
      // after the aligned block.
      const auto offset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(text) - block);
      StoreHost32(slots + static_cast<size_t>(i) * kStringSlotWidth, offset);
      table[i] = text;
    }
    // Moves past this string's NUL to the next string; the earlier check guarantees one exists.
    text += std::strlen(text) + 1;
  }
  return table;
}

bool StringBlockSizeFor(const char* const* texts, uint32_t n, uint32_t* size) {
  uint64_t total = kStringSlotWidth + static_cast<uint64_t>(n) * kStringSlotWidth;
  // The loop stops once the total passes 32 bits, skipping further strlen calls. Any null text
  // rejects the whole array.
  for (uint32_t i = 0; i < n && total <= UINT32_MAX; ++i) {
    if (texts[i] == nullptr) return false;
    total += std::strlen(texts[i]) + 1;
  }
  if (total > UINT32_MAX) return false;
  *size = static_cast<uint32_t>(total);
  return true;
}

void FillStringBlock(uint8_t* block, uint32_t size, const char* const* texts, uint32_t n) {
  ByteWriter writer(block, size);
  uint8_t* countBytes = nullptr;
  writer.Reserve(4, &countBytes);
  StoreHost32(countBytes, n);
  writer.WriteZeros(static_cast<size_t>(n) * kStringSlotWidth);
  for (uint32_t i = 0; i < n; ++i) {
    writer.WriteBytes(reinterpret_cast<const uint8_t*>(texts[i]), std::strlen(texts[i]) + 1);
  }
  // The block is well-formed by construction here, so binding cannot fail.
  BindStringTable(block, size);
}

}  // namespace msgkit
