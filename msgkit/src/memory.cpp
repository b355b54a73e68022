#include "memory.h"

#include <cstdlib>

namespace msgkit {

#if defined(MSGKIT_FAULT_INJECTION)
namespace {
long allocationsLeft = -1;  // negative: never fail
}  // namespace

namespace testing {
void FailAllocationsAfter(long allowed) {
  allocationsLeft = allowed;
}
void ResetAllocationFailure() {
  allocationsLeft = -1;
}
}  // namespace testing
#endif

void* AllocateBytes(size_t size) {
#if defined(MSGKIT_FAULT_INJECTION)
  if (allocationsLeft == 0) return nullptr;
  if (allocationsLeft > 0) --allocationsLeft;
#endif
  // malloc(0) may answer null; callers never ask for 0, but stay defined.
  return std::malloc(size == 0 ? 1 : size);
}

void ReleaseBytes(void* block) {
  std::free(block);
}

}  // namespace msgkit
