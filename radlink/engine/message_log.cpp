/*
 * Renders and delivers caller messages. Format prints into a kMessageSize buffer and cuts longer
 * results. ReportMessage logs a message, then copies at most kMessageSize - 1 characters of it,
 * terminated, into the caller's buffer.
 */
#include "engine/message_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace radlink {

std::string Format(const char* format, ...) {
  char buffer[kMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void ReportMessage(char* buffer, const char* message) {
  if (message == nullptr) message = "";
  LogPrint("%s\n", message);
  if (buffer == nullptr) return;
  std::size_t n = std::strlen(message);
  if (n > static_cast<std::size_t>(kMessageSize - 1)) n = kMessageSize - 1;
  std::memcpy(buffer, message, n);
  buffer[n] = '\0';
}

}  // namespace radlink
