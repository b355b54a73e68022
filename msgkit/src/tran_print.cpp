// The readable block that CTtranInfo_Print appends to a log file:
//
//   "\n---------------------------\n" "TranInfo MSG:\n"
//   "\tsender\t\t= [<sender >> 20>:<sender & 0x7F>]\n"   likewise receiver
//   "\tmessageID\t= <name>\n" or "\tmessageID\t= 0x%04x\n"
//   "\ttranID\t\t= %d\n" "\tstatus\t\t= %d\n" "Key Value:\n"
//   one or more "\t<label>\t = <value>\n" lines per body pair
//   "---------------------------\n\n"
//
// A pair's label is its attribute name or its key as 0x%04x. Text-like
// values print up to their first NUL within their size (all of it when it
// holds none), number arrays one line per item (a scalar number its one
// item), string arrays one line per string; a pair of size 0, of an unknown
// type, or whose value does not fit its type prints nothing.
#include <climits>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "byte_reader.h"
#include "name_tables.h"
#include "string_array.h"
#include "tkv_pair.h"
#include "tkv_set.h"
#include "tkv_types.h"
#include "tran_info.h"

namespace {

void PrintValueLines(std::FILE* file, const char* label, const TKVPair& pair) {
  msgkit::ByteReader items(msgkit::ValueBytes(&pair), pair.size);
  const bool scalar = msgkit::IsScalarNumber(pair.type);
  const uint8_t* item = nullptr;
  switch (msgkit::KindOf(pair.type)) {
    case msgkit::ValueKind::Raw:
    case msgkit::ValueKind::Text: {
      const int precision = pair.size > INT_MAX ? INT_MAX : static_cast<int>(pair.size);
      std::fprintf(file, "\t%s\t = %.*s\n", label, precision, static_cast<const char*>(pair.value));
      break;
    }
    case msgkit::ValueKind::Numbers16:
      while (items.ReadSpan(2, &item)) {
        std::fprintf(file, "\t%s\t = %d\n", label, static_cast<int16_t>(msgkit::LoadHost16(item)));
        if (scalar) break;
      }
      break;
    case msgkit::ValueKind::Numbers32:
      while (items.ReadSpan(4, &item)) {
        const uint32_t bits = msgkit::LoadHost32(item);
        if (pair.type == TKVType_Float || pair.type == TKVType_FloatArray) {
          float value = 0;
          std::memcpy(&value, &bits, sizeof value);
          std::fprintf(file, "\t%s\t = %f\n", label, static_cast<double>(value));
        } else {
          std::fprintf(file, "\t%s\t = %d\n", label, static_cast<int32_t>(bits));
        }
        if (scalar) break;
      }
      break;
    case msgkit::ValueKind::StringBlock: {
      uint32_t n = 0;
      const char* const* texts = msgkit::BindStringTable(msgkit::ValueBytes(&pair), pair.size, &n);
      for (uint32_t i = 0; texts != nullptr && i < n; ++i)
        std::fprintf(file, "\t%s\t = %s\n", label, texts[i]);
      break;
    }
    case msgkit::ValueKind::NoEncoding:
      break;
  }
}

void PrintBody(std::FILE* file, TKVSet& body) {
  for (body.cursor = body.head.next; body.cursor != &body.tail; body.cursor = body.cursor->next) {
    const TKVPair& pair = *body.cursor;
    if (pair.size == 0) continue;
    // A text value prints bounded by its size, NUL or not; other values only
    // when they fit their type.
    if (msgkit::KindOf(pair.type) != msgkit::ValueKind::Text &&
        !msgkit::ValueFitsType(pair.type, msgkit::ValueBytes(&pair), pair.size))
      continue;
    char label[64];
    const char* name = msgkit::FindAttributeName(static_cast<uint32_t>(pair.key));
    if (name != nullptr) {
      std::snprintf(label, sizeof label, "%.63s", name);
    } else {
      std::snprintf(label, sizeof label, "0x%04x", static_cast<unsigned>(pair.key));
    }
    PrintValueLines(file, label, pair);
  }
}

}  // namespace

void CTtranInfo::Print(const char* path) {
  std::FILE* file = std::fopen(path, "a+");
  if (file == nullptr) return;
  std::fprintf(file, "\n---------------------------\n");
  std::fprintf(file, "TranInfo MSG:\n");
  std::fprintf(file, "\tsender\t\t= [%d:%d]\n", static_cast<int>(sender >> 20),
               static_cast<int>(sender & 0x7F));
  std::fprintf(file, "\treceiver\t= [%d:%d]\n", static_cast<int>(receiver >> 20),
               static_cast<int>(receiver & 0x7F));
  const char* name = msgkit::FindMessageName(messageID);
  if (name != nullptr) {
    std::fprintf(file, "\tmessageID\t= %s\n", name);
  } else {
    std::fprintf(file, "\tmessageID\t= 0x%04x\n", static_cast<unsigned>(messageID));
  }
  std::fprintf(file, "\ttranID\t\t= %d\n", static_cast<int>(tranID));
  std::fprintf(file, "\tstatus\t\t= %d\n", static_cast<int>(status));
  std::fprintf(file, "Key Value:\n");
  PrintBody(file, *messageData);
  std::fprintf(file, "---------------------------\n\n");
  std::fclose(file);
}
