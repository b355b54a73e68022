// A call's message text: appended to without separators, never longer than
// the caller's 2048-octet message buffer can hold (the rest is cut).
#pragma once

#include <cstddef>
#include <string>

#include "core/log.h"

namespace radlink {

// The size of a caller's message buffer, terminator included.
constexpr int kMessageSize = 2048;

// Writes message and a line feed to the diagnostic channel, then copies the
// message into buffer (when not null), which holds at least kMessageSize
// characters.
void ReportMessage(char* buffer, const char* message);

class MessageLog {
 public:
  static constexpr std::size_t kCapacity = kMessageSize - 1;

  void Append(const std::string& text) {
    const std::size_t room = kCapacity - text_.size();
    text_.append(text, 0, text.size() < room ? text.size() : room);
  }

  // Appends and hands the whole log to ReportMessage.
  void Report(char* errText, const std::string& text) {
    Append(text);
    ReportMessage(errText, text_.c_str());
  }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// printf into a std::string, for messages with caller data as "%s" values.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace radlink
