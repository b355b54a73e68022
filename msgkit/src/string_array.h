// The StringArray value block, as held in memory (host order):
//
//   [0, 4)          count n
//   [4, 4 + 4n)     n slots
//   [4 + 4n, size)  the n strings one after another, each with its NUL,
//                   filling the block exactly
//
// Where pointers are 4 bytes wide, slot i holds the address of string i.
// Where they are wider, slot i holds the offset of string i from the block
// start, and the pointer table lives in the pair's storage after the block
// (StringBlockStorageSize reserves room for it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace msgkit {

constexpr uint32_t kStringSlotWidth = 4;

// The count of a well-formed block of `size` bytes, or false when the count,
// the slots and the strings do not add up exactly to `size`.
bool InspectStringBlock(const uint8_t* block, uint32_t size, uint32_t* count);

// The same check for a block whose count `n` was read already (the wire form
// holds it big-endian): do the slots and the strings fill `size` exactly?
bool StringsFillBlock(uint32_t n, const uint8_t* block, uint32_t size);

// Bytes to allocate for a StringArray value of `size` bytes: the block, plus
// room for a pointer table on targets whose pointers do not fit a slot.
size_t StringBlockStorageSize(uint32_t size);

// Points the table of a well-formed block (in storage sized as above) at its
// strings, answers the table and sets *count when count is not null. Null
// when the block is not well-formed.
const char* const* BindStringTable(uint8_t* block, uint32_t size, uint32_t* count = nullptr);

// Size of the block that holds `texts`; false when it exceeds 32 bits.
bool StringBlockSizeFor(const char* const* texts, uint32_t n, uint32_t* size);

// Writes count, zeroed slots and the strings into a block of the size
// StringBlockSizeFor answered, then binds its table.
void FillStringBlock(uint8_t* block, uint32_t size, const char* const* texts, uint32_t n);

}  // namespace msgkit
