// Win32 layer: window lookup and close request through the window manager,
// the move through the shell, the start through CreateProcessA, problem
// reports as debug strings (the updater has no console and writes no files;
// the exit code is what its caller sees).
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

  // Attributes of the entry itself: a symbolic link, junction or mounted
  // volume reports FILE_ATTRIBUTE_REPARSE_POINT and is not followed here.
  PathKind InspectPath(const std::string& path) override {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::kMissing
                                                                            : PathKind::kUnreadable;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return PathKind::kLink;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kOther;
  }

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

  std::optional<std::vector<std::string>> ListFolder(const std::string& folder) override {
    WIN32_FIND_DATAA entry{};
    const HANDLE search = ::FindFirstFileA(FolderContentPattern(folder).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
      // Matching nothing at all means an empty folder; anything else, a
      // folder that cannot be read.
      if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
        return std::vector<std::string>();
      }
      return std::nullopt;
    }
    std::vector<std::string> names;
    do {
      const std::string name = entry.cFileName;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    } while (::FindNextFileA(search, &entry));
    const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    if (!complete) {
      return std::nullopt;
    }
    return names;
  }

  void ReportProblem(const std::string& line) override {
    ::OutputDebugStringA((line + "\n").c_str());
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
