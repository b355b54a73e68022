#include "core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace radlink {
namespace {

// Function-local statics are constructed on first use, before any export can
// print, and are never re-created.
struct PrintState {
  std::mutex lock;
  // Written under the lock; atomic so that a print while the switch is off
  // costs no lock.
  std::atomic<int> showFlag{-1};
};

PrintState& State() {
  static PrintState state;
  return state;
}

// Make sure the state exists once the library is loaded, not only at the
// first print.
[[maybe_unused]] const bool kStateReady = (State(), true);

}  // namespace

std::mutex& PrintLock() {
  return State().lock;
}

int ShowFlagUnlocked() {
  return State().showFlag.load();
}

int ShowFlag() {
  std::lock_guard<std::mutex> guard(PrintLock());
  return State().showFlag.load();
}

bool LogEnabled() {
  return State().showFlag.load(std::memory_order_relaxed) != 0;
}

void SetShowFlag(int value) {
  std::lock_guard<std::mutex> guard(PrintLock());
  State().showFlag = value;
}

void LogPrint(const char* format, ...) {
  if (!LogEnabled()) return;
  std::lock_guard<std::mutex> guard(PrintLock());
  if (State().showFlag.load() == 0) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

}  // namespace radlink
