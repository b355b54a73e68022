// Handling of secret-bearing memory: wiping the compiler cannot drop, and
// comparison in constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace radlink {

// memset called through a volatile pointer: the compiler cannot prove what
// it calls, so it cannot drop the call as a store to memory about to die.
inline void* (*const volatile kWipeMemset)(void*, int, std::size_t) = std::memset;

inline void SecureWipe(void* data, std::size_t size) {
  if (size != 0) kWipeMemset(data, 0, size);
}

inline void SecureWipe(std::string& text) {
  if (!text.empty()) SecureWipe(&text[0], text.size());
  text.clear();
}

// Wipes a text that held a secret when the scope ends, on every way out.
class ScopedWipe {
 public:
  explicit ScopedWipe(std::string& text) : text_(text) {}
  ~ScopedWipe() { SecureWipe(text_); }
  ScopedWipe(const ScopedWipe&) = delete;
  ScopedWipe& operator=(const ScopedWipe&) = delete;

 private:
  std::string& text_;
};

// True when a and b hold the same size bytes; time depends on size only.
inline bool ConstantTimeEqual(const uint8_t* a, const uint8_t* b, std::size_t size) {
  uint8_t diff = 0;
  for (std::size_t i = 0; i < size; ++i) diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
  return diff == 0;
}

}  // namespace radlink
