// The diagnostic text dump of a set:
//
//   "Length is <length>. Pair Count is <count>\r\n"
//   per pair: "[<pair>]::key=<hex>, type=<hex>, size=<hex> next=<next>"
//             then " xx" per value byte (host order in memory), then "\r\n"
//
// A value byte prints as a space and at least two characters of lowercase
// hexadecimal, right-aligned, except that 0 prints no digit at all (three
// spaces). The caller's buffer has no stated capacity; it must hold it all.
#include <cstdio>

#include "tkv_pair.h"
#include "tkv_set.h"

namespace {

char* AppendByte(char* out, uint8_t byte) {
  static const char kDigits[] = "0123456789abcdef";
  *out++ = ' ';
  *out++ = byte >= 16 ? kDigits[byte >> 4] : ' ';
  *out++ = byte != 0 ? kDigits[byte & 0x0F] : ' ';
  return out;
}

}  // namespace

void TKVSet::Dump(char* text) {
  char* out = text;
  out += std::sprintf(out, "Length is %d. Pair Count is %d\r\n", static_cast<int>(length),
                      static_cast<int>(count));
  for (cursor = head.next; cursor != &tail; cursor = cursor->next) {
    const TKVPair& pair = *cursor;
    out +=
        std::sprintf(out, "[%p]::key=%x, type=%x, size=%x next=%p", static_cast<const void*>(&pair),
                     static_cast<unsigned>(pair.key), static_cast<unsigned>(pair.type),
                     static_cast<unsigned>(pair.size), static_cast<const void*>(pair.next));
    const uint8_t* bytes = msgkit::ValueBytes(&pair);
    for (uint32_t i = 0; i < pair.size; ++i) out = AppendByte(out, bytes[i]);
    out += std::sprintf(out, "\r\n");
  }
}
