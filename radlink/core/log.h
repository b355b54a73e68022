// The library's one diagnostic channel: formatted text on the standard error
// stream, switched for the whole process by showFlag. Usable from load time.
// The packet core prints through it; the engine's call messages
// (engine/message_log.h) end here too.
#pragma once

#include <mutex>

namespace radlink {

// -1 until a configuration file sets it, then 1 (on) or 0 (off).
// Written only under PrintLock().
int ShowFlagUnlocked();
void SetShowFlag(int value);
int ShowFlag();
// False while the switch is off: callers skip building texts only printed.
bool LogEnabled();

// The innermost lock of the library: never take another lock while holding it.
std::mutex& PrintLock();

// printf-style; the format is always a fixed text of the library. Texts from
// callers, files or the network go through a "%s" conversion.
void LogPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace radlink
