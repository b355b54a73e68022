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

// Exit codes. The main program is started again in every case.
// Everything in the update folder went over, or there was no update folder.
inline constexpr int kExitDone = 0;
// The update folder is a link, a junction or no folder at all: nothing moved.
inline constexpr int kExitUpdateFolderRefused = 1;
// Entries stayed in the update folder (or it could not be read afterwards).
inline constexpr int kExitUpdateIncomplete = 2;

// Runs the update against the given platform and returns the process exit
// code. The start of the main program is not checked.
int RunUpdate(UpdatePlatform& platform);

}  // namespace pellacord_update
