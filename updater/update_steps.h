// The updater's whole run: close the main program, move the downloaded
// update over the installation folder, start the main program again.
#pragma once

#include "update_platform.h"

namespace pellacord_update {

// Window class the main program registers for its top-level window.
inline constexpr const char* kMainWindowClass = "Pellacord";
// Folder inside the installation folder that holds the downloaded update.
inline constexpr const char* kUpdateFolderName = "tmp";
// The main program's file inside the installation folder.
inline constexpr const char* kMainProgramName = "Pellacord.exe";
// Wait between two looks for the main window, and after the last one.
inline constexpr unsigned kPollIntervalMs = 500;
inline constexpr unsigned kSettleTimeMs = 500;

// Runs the update against the given platform and returns the process exit
// code, which is always 0: neither the move nor the start is checked.
int RunUpdate(UpdatePlatform& platform);

}  // namespace pellacord_update
