// Stand-in main program for the Windows end-to-end test, installed as
// "Pellacord.exe". It shows a top-level window of class "Pellacord" and
// exits when that window gets WM_CLOSE. Beside itself it appends to
// started.log: "started PID" once the window exists, "closed PID" on
// WM_CLOSE, "ended PID" on the way out. The test stops a leftover copy by
// creating a file "stop" beside it; after a while it ends by itself.
#include <string>

#include <windows.h>

namespace {

constexpr UINT_PTR kCheckTimer = 1;
constexpr UINT kCheckIntervalMs = 100;
constexpr ULONGLONG kLifetimeLimitMs = 120000;

std::string ownFolder;
ULONGLONG startTick = 0;

std::string OwnFolder() {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string self(path, length);
  return self.substr(0, self.find_last_of("\\/") + 1);
}

void Record(const char* event) {
  const std::string line = std::string(event) + " " + std::to_string(GetCurrentProcessId()) + "\n";
  const HANDLE file = CreateFileA((ownFolder + "started.log").c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

bool StopRequested() {
  return GetFileAttributesA((ownFolder + "stop").c_str()) != INVALID_FILE_ATTRIBUTES ||
         GetTickCount64() - startTick > kLifetimeLimitMs;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Record("closed");
      DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (wParam == kCheckTimer && StopRequested()) {
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  ownFolder = OwnFolder();
  startTick = GetTickCount64();
  const HINSTANCE instance = GetModuleHandleA(nullptr);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "Pellacord";
  if (RegisterClassA(&windowClass) == 0) {
    return 2;
  }
  const HWND window =
      CreateWindowExA(0, "Pellacord", "Pellacord", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 3;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  SetTimer(window, kCheckTimer, kCheckIntervalMs, nullptr);
  Record("started");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  Record("ended");
  return 0;
}
