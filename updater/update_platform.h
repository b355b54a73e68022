// The few operating-system services the updater's steps use. The steps are
// written once against this interface; each platform supplies one
// implementation (platform_win32.cpp, platform_linux.cpp) and the tests
// supply a scripted one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pellacord_update {

// Identifies one window of the main program: a window handle on Windows,
// a process id on Linux. Only the platform that returned it interprets it.
using WindowId = std::uintptr_t;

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

  // Moves everything inside sourceFolder over destinationFolder, replacing
  // what has the same name without asking; sourceFolder itself stays.
  // Failures are the platform's own business: the steps go on regardless.
  virtual void MoveFolderContent(const std::string& sourceFolder,
                                 const std::string& destinationFolder) = 0;

  // Starts the program as a process of its own, shown normally; neither
  // waits for it nor reports whether it started.
  virtual void StartProgram(const std::string& programPath) = 0;
};

// The implementation for the platform this program is built for.
std::unique_ptr<UpdatePlatform> MakeSystemPlatform();

}  // namespace pellacord_update
