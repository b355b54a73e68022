// Win32 layer: window lookup and close request through the window manager,
// the move through the shell, the start through CreateProcessA.
#include "update_platform.h"
#include "windows_shell_strings.h"

#include <string>
#include <vector>

// windows.h must come before shellapi.h.
#include <windows.h>

#include <shellapi.h>

namespace pellacord_update {

namespace {

constexpr const char kOwnerWindowClass[] = "PellacordUpdateOwner";

class Win32Platform final : public UpdatePlatform {
 public:
  Win32Platform() : ownerWindow_(CreateHiddenOwnerWindow()) {}
  ~Win32Platform() override {
    if (ownerWindow_ != nullptr) {
      ::DestroyWindow(ownerWindow_);
    }
  }
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  std::string InstallationFolder() override {
    const std::string self = OwnExecutablePath();
    const std::string::size_type cut = self.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : self.substr(0, cut + 1);
  }

  std::optional<WindowId> FindWindowOfClass(const std::string& windowClass) override {
    const HWND window = ::FindWindowA(windowClass.c_str(), nullptr);
    if (window == nullptr) {
      return std::nullopt;
    }
    return reinterpret_cast<WindowId>(window);
  }

  void PostCloseRequest(WindowId window) override {
    ::PostMessageA(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
  }

  void SleepMilliseconds(unsigned milliseconds) override { ::Sleep(milliseconds); }

  void MoveFolderContent(const std::string& sourceFolder,
                         const std::string& destinationFolder) override {
    const std::string from = ShellPathList(FolderContentPattern(sourceFolder));
    const std::string to = ShellPathList(destinationFolder);
    SHFILEOPSTRUCTA operation{};
    operation.hwnd = ownerWindow_;  // owns whatever the shell reports on failure
    operation.wFunc = FO_MOVE;
    operation.pFrom = from.c_str();
    operation.pTo = to.c_str();
    operation.fFlags = static_cast<FILEOP_FLAGS>(FOF_NOCONFIRMATION | FOF_SILENT);
    ::SHFileOperationA(&operation);
  }

  // CreateProcessA with the application name set runs exactly this file;
  // the quoted command line keeps the program's own view of argv[0] intact.
  void StartProgram(const std::string& programPath) override {
    std::string commandLine = QuotedCommandLine(programPath);
    std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
    writableCommandLine.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(programPath.c_str(), writableCommandLine.data(), nullptr, nullptr, FALSE,
                         0, nullptr, nullptr, &startup, &process)) {
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
    }
  }

 private:
  // Full path of this executable; grows the buffer for long paths.
  static std::string OwnExecutablePath() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), size);
      if (length == 0) {
        return {};
      }
      if (length < size) {
        return std::string(buffer.data(), length);
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  // A top-level window that is never shown: the owner for the shell's
  // dialogs, in the role of a desktop application's hidden main window.
  static HWND CreateHiddenOwnerWindow() {
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kOwnerWindowClass;
    ::RegisterClassA(&windowClass);
    return ::CreateWindowExA(0, kOwnerWindowClass, "PellacordUpdate", WS_OVERLAPPED, 0, 0, 0, 0,
                             nullptr, nullptr, instance, nullptr);
  }

  HWND ownerWindow_;
};

}  // namespace

std::unique_ptr<UpdatePlatform> MakeSystemPlatform() {
  return std::make_unique<Win32Platform>();
}

}  // namespace pellacord_update
