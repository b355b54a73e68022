// Linux stand-in for the Win32 layer, so the updater builds and runs natively.
// Mapping (see README.md):
//   window of class C      -> running process of this user whose program
//                             file is named "C.exe" (read from /proc/PID/exe),
//                             also after that file was replaced
//   close request          -> SIGTERM to that process
//   move                   -> rename, merging existing subfolders
//   start                  -> a detached process, not a child we wait for
//   problem report         -> one line on standard error
#include "folder_merge_move.h"
#include "update_platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellacord_update {

namespace {

namespace fs = std::filesystem;

// Parses a /proc entry name; false for entries that are not processes.
bool ParseProcessId(const std::string& name, pid_t& pid) {
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const long value = std::strtol(name.c_str(), nullptr, 10);
  pid = static_cast<pid_t>(value);
  return value > 0 && static_cast<long>(pid) == value;
}

bool BelongsToThisUser(const fs::path& processEntry) {
  struct stat info {};
  return ::stat(processEntry.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

// What the kernel appends to /proc/PID/exe once the program's file has been
// removed or replaced, as an update does with the running main program.
constexpr char kDeletedSuffix[] = " (deleted)";
constexpr std::string::size_type kDeletedSuffixLength = sizeof(kDeletedSuffix) - 1;

bool HasDeletedSuffix(const std::string& name) {
  return name.size() > kDeletedSuffixLength &&
         name.compare(name.size() - kDeletedSuffixLength, kDeletedSuffixLength, kDeletedSuffix) ==
             0;
}

// The file name of the program a process runs, as the kernel records it;
// empty when unreadable (another user's process, a zombie, a process that
// just ended).
std::string ProgramFileName(const fs::path& processEntry) {
  const fs::path exe = processEntry / "exe";
  std::error_code error;
  std::string name = fs::read_symlink(exe, error).filename().string();
  if (error) {
    return {};
  }
  // The suffix is the kernel's only when the file really has no name left;
  // a program whose own name ends that way keeps it.
  struct stat info {};
  if (HasDeletedSuffix(name) && ::stat(exe.c_str(), &info) == 0 && info.st_nlink == 0) {
    name.erase(name.size() - kDeletedSuffixLength);
  }
  return name;
}

class LinuxPlatform final : public UpdatePlatform {
 public:
  std::string InstallationFolder() override {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
      return {};  // paths then resolve against the current folder
    }
    return self.parent_path().string() + "/";
  }

  std::optional<WindowId> FindWindowOfClass(const std::string& windowClass) override {
    const std::string programName = windowClass + ".exe";
    const pid_t self = ::getpid();
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
      pid_t pid = 0;
      if (!ParseProcessId(it->path().filename().string(), pid) || pid == self) {
        continue;
      }
      if (BelongsToThisUser(it->path()) && ProgramFileName(it->path()) == programName) {
        return static_cast<WindowId>(pid);
      }
    }
    return std::nullopt;
  }

  void PostCloseRequest(WindowId window) override { ::kill(static_cast<pid_t>(window), SIGTERM); }

  void SleepMilliseconds(unsigned milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  PathKind InspectPath(const std::string& path) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      return errno == ENOENT ? PathKind::kMissing : PathKind::kUnreadable;
    }
    if (S_ISLNK(info.st_mode)) {
      return PathKind::kLink;
    }
    return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther;
  }

  void MoveFolderContent(const std::string& sourceFolder,
                         const std::string& destinationFolder) override {
    MergeMoveFolderContent(sourceFolder, destinationFolder);
  }

  std::optional<std::vector<std::string>> ListFolder(const std::string& folder) override {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      names.push_back(it->path().filename().string());
    }
    if (error) {
      return std::nullopt;
    }
    return names;
  }

  void ReportProblem(const std::string& line) override {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }

  // Forks twice so the program is adopted by the system at once and runs
  // in a session of its own, like a program started from the desktop.
  void StartProgram(const std::string& programPath) override {
    const pid_t child = ::fork();
    if (child < 0) {
      return;
    }
    if (child == 0) {
      if (::fork() == 0) {
        ::setsid();
        ::execl(programPath.c_str(), programPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);  // the start is not checked; just end quietly
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  }
};

}  // namespace

std::unique_ptr<UpdatePlatform> MakeSystemPlatform() {
  return std::make_unique<LinuxPlatform>();
}

}  // namespace pellacord_update
