// What each type code means for storage and the wire: one table, used by the
// model, the codec, the text dump and the message printer alike.
#pragma once

#include <cstdint>

#include "msgkit.h"

namespace msgkit {

enum class ValueKind {
  Raw,          // None, Byte, ByteArray: bytes travel unchanged
  Text,         // String: bytes unchanged, must hold a NUL
  Numbers16,    // Short, UShort and their arrays: 16-bit items
  Numbers32,    // every other number and number array, Float included
  StringBlock,  // StringArray: count, slots, strings
  NoEncoding    // any other code: may only travel with size 0, never decodes
};

inline ValueKind KindOf(int32_t type) {
  switch (type) {
    case TKVType_None:
    case TKVType_Byte:
    case TKVType_ByteArray:
      return ValueKind::Raw;
    case TKVType_String:
      return ValueKind::Text;
    case TKVType_Short:
    case TKVType_UShort:
    case TKVType_ShortArray:
    case TKVType_UShortArray:
      return ValueKind::Numbers16;
    case TKVType_Int:
    case TKVType_UInt:
    case TKVType_Bool:
    case TKVType_Float:
    case TKVType_Error:
    case TKVType_Status:
    case TKVType_Symbol:
    case TKVType_Time:
    case TKVType_IntArray:
    case TKVType_UIntArray:
    case TKVType_BoolArray:
    case TKVType_SymbolArray:
    case TKVType_FloatArray:
    case TKVType_ErrorArray:
    case TKVType_StatusArray:
      return ValueKind::Numbers32;
    case TKVType_StringArray:
      return ValueKind::StringBlock;
    default:
      return ValueKind::NoEncoding;
  }
}

// Scalar number types hold exactly one item; the printer and the typed gets
// treat them so.
inline bool IsScalarNumber(int32_t type) {
  return (type >= TKVType_Short && type <= TKVType_UShort);
}

// Whether `size` value bytes (host order in memory) form a valid value of
// `type`: numbers come in whole items, a String holds its NUL, a StringArray
// is a well-formed block. The encoder writes only such values and the decoder
// accepts only such values, so whatever one side produces the other reads.
bool ValueFitsType(int32_t type, const uint8_t* bytes, uint32_t size);

}  // namespace msgkit
