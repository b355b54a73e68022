// Every heap allocation of the library goes through AllocateBytes, which
// answers null instead of throwing. That keeps exceptions from ever reaching
// the C boundary, and gives test builds one place to simulate exhaustion.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace msgkit {

void* AllocateBytes(size_t size);
void ReleaseBytes(void* block);

// Constructs a T in memory from AllocateBytes; null when memory ran out.
template <typename T, typename... Args>
T* Create(Args&&... args) {
  void* block = AllocateBytes(sizeof(T));
  if (block == nullptr) return nullptr;
  return new (block) T(std::forward<Args>(args)...);
}

template <typename T>
void Destroy(T* object) {
  if (object == nullptr) return;
  object->~T();
  ReleaseBytes(object);
}

#if defined(MSGKIT_FAULT_INJECTION)
namespace testing {
// Lets the next `allowed` allocations succeed and fails every later one,
// until ResetAllocationFailure. Exists only in test builds.
void FailAllocationsAfter(long allowed);
void ResetAllocationFailure();
}  // namespace testing
#endif

}  // namespace msgkit
