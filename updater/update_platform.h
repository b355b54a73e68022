// The few operating-system services the updater's steps use. The steps are
// written once against this interface; each platform supplies one
// implementation (platform_win32.cpp, platform_linux.cpp) and the tests
// supply a scripted one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellacord_update {

// Identifies one window of the main program: a window handle on Windows,
// a process id on Linux. Only the platform that returned it interprets it.
using WindowId = std::uintptr_t;

// What stands at a path, looked at without following links.
enum class PathKind {
  kMissing,     // nothing of that name
  kFolder,      // a folder of its own
  kLink,        // a symbolic link, junction or other reparse point
  kOther,       // a file or anything else that is not a folder
  kUnreadable,  // cannot be looked at
};

class UpdatePlatform {
 public:
  virtual ~UpdatePlatform() = default;

  // Full path of the folder holding the updater's own executable, ending
  // with the platform's path separator.
  virtual std::string InstallationFolder() = 0;

  // One top-level window of the given class, or none when no such window
  // exists.
  virtual std::optional<WindowId> FindWindowOfClass(const std::string& windowClass) = 0;

  // Asks that window to close; does not wait for it.
  virtual void PostCloseRequest(WindowId window) = 0;

  virtual void SleepMilliseconds(unsigned milliseconds) = 0;

  // What stands at the path; a link is reported as a link, never followed.
  virtual PathKind InspectPath(const std::string& path) = 0;

  // Moves everything inside sourceFolder over destinationFolder, replacing
  // what has the same name without asking; sourceFolder itself stays. Links
  // inside it move as links. Reports nothing: the steps look at what is
  // left in sourceFolder afterwards.
  virtual void MoveFolderContent(const std::string& sourceFolder,
                                 const std::string& destinationFolder) = 0;

  // Names of the entries inside a folder ("." and ".." left out), or none
  // when the folder cannot be read.
  virtual std::optional<std::vector<std::string>> ListFolder(const std::string& folder) = 0;

  // Hands one line about a failed or partial update to whoever watches the
  // updater (standard error, or the debugger's output on Windows).
  virtual void ReportProblem(const std::string& line) = 0;

  // Starts the program as a process of its own, shown normally; neither
  // waits for it nor reports whether it started.
  virtual void StartProgram(const std::string& programPath) = 0;
};

// The implementation for the platform this program is built for.
std::unique_ptr<UpdatePlatform> MakeSystemPlatform();

}  // namespace pellacord_update
