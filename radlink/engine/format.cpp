/*
 * printf-style formatting into a std::string through a kMessageSize stack buffer; longer results
 * are cut.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/message_log.h"

namespace radlink {

std::string Format(const char* format, ...) {
  char buffer[kMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace radlink
