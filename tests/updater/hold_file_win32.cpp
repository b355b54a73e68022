// Keeps a file open the way a running program keeps its own files: readable
// by others, but neither writable nor deletable or replaceable while open.
// Usage: hold_file.exe FILE. Prints "held" once the file is open and holds it
// until it is ended (the test stops its wine prefix) or a while has passed;
// exits 1 when the file cannot be opened.
#include <cstdio>

#include <windows.h>

namespace {

constexpr DWORD kLifetimeLimitMs = 120000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  Sleep(kLifetimeLimitMs);
  CloseHandle(file);
  return 0;
}
