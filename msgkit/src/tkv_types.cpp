/*
 * Checks whether a value's bytes suit its type code by switching on the kind KindOf gives it,
 * leaving string blocks to InspectStringBlock.
 */
#include "tkv_types.h"

#include <cstring>

#include "string_array.h"

namespace msgkit {

bool ValueFitsType(int32_t type, const uint8_t* bytes, uint32_t size) {
  switch (KindOf(type)) {
    case ValueKind::Raw:
      return true;
    case ValueKind::Text:
      // A Text value needs at least one NUL within its size, and memchr is never reached for size
      // 0.
      return size != 0 && std::memchr(bytes, 0, size) != nullptr;
    case ValueKind::Numbers16:
      return size % 2 == 0;
    case ValueKind::Numbers32:
      return size % 4 == 0;
    case ValueKind::StringBlock: {
      uint32_t count = 0;
      return InspectStringBlock(bytes, size, &count);
    }
    case ValueKind::NoEncoding:
      return size == 0;
  }
  return false;
}

}  // namespace msgkit
