#include "update_steps.h"

#include <string>

namespace pellacord_update {

namespace {

// Posts a close request to the main window until none is left. There is no
// limit on purpose: moving files under a running main program would break
// the installation, so waiting forever is the lesser harm.
void CloseMainProgram(UpdatePlatform& platform) {
  for (auto window = platform.FindWindowOfClass(kMainWindowClass); window;
       window = platform.FindWindowOfClass(kMainWindowClass)) {
    platform.PostCloseRequest(*window);
    platform.SleepMilliseconds(kPollIntervalMs);
  }
}

}  // namespace

int RunUpdate(UpdatePlatform& platform) {
  // The folder ends with the platform's separator, so plain appending
  // gives valid paths on every platform.
  const std::string installationFolder = platform.InstallationFolder();

  CloseMainProgram(platform);
  // Gives the main program time to release its files after its window went.
  platform.SleepMilliseconds(kSettleTimeMs);

  platform.MoveFolderContent(installationFolder + kUpdateFolderName, installationFolder);
  platform.StartProgram(installationFolder + kMainProgramName);
  return 0;
}

}  // namespace pellacord_update
