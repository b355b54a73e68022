#include "update_steps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pellacord_update {

namespace {

constexpr const char kReportPrefix[] = "PellacordUpdate: ";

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

// A report is one line: control characters in a file name would break it.
std::string Printable(std::string text) {
  std::replace_if(
      text.begin(), text.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, '?');
  return text;
}

const char* Describe(PathKind kind) {
  switch (kind) {
    case PathKind::kLink:
      return "is a link, not a folder";
    case PathKind::kUnreadable:
      return "cannot be examined";
    default:
      return "is not a folder";
  }
}

std::string JoinSorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) {
    joined += (joined.empty() ? "" : ", ") + Printable(name);
  }
  return joined;
}

// Moves the update over the installation folder when the update folder is a
// folder of its own; a link there could lead anywhere (another user's files,
// a folder outside the installation), so it is never followed.
int MoveUpdate(UpdatePlatform& platform, const std::string& installationFolder) {
  const std::string updateFolder = installationFolder + kUpdateFolderName;
  const PathKind kind = platform.InspectPath(updateFolder);
  if (kind == PathKind::kMissing) {
    return kExitDone;  // no update downloaded: nothing to do
  }
  if (kind != PathKind::kFolder) {
    platform.ReportProblem(kReportPrefix + std::string("nothing moved: ") +
                           Printable(updateFolder) + " " + Describe(kind));
    return kExitUpdateFolderRefused;
  }

  platform.MoveFolderContent(updateFolder, installationFolder);

  // Whatever could not go over stays in the update folder: the installation
  // now mixes two versions, and the caller has to know.
  const auto leftBehind = platform.ListFolder(updateFolder);
  if (!leftBehind) {
    platform.ReportProblem(kReportPrefix + std::string("cannot check what stayed in ") +
                           Printable(updateFolder));
    return kExitUpdateIncomplete;
  }
  if (!leftBehind->empty()) {
    platform.ReportProblem(kReportPrefix + std::string("update incomplete, still in ") +
                           Printable(updateFolder) + ": " + JoinSorted(*leftBehind));
    return kExitUpdateIncomplete;
  }
  return kExitDone;
}

}  // namespace

int RunUpdate(UpdatePlatform& platform) {
  // The folder ends with the platform's separator, so plain appending
  // gives valid paths on every platform.
  const std::string installationFolder = platform.InstallationFolder();

  CloseMainProgram(platform);
  // Gives the main program time to release its files after its window went.
  platform.SleepMilliseconds(kSettleTimeMs);

  const int exitCode = MoveUpdate(platform, installationFolder);
  // Started whatever happened to the update, so the user can go on working.
  platform.StartProgram(installationFolder + kMainProgramName);
  return exitCode;
}

}  // namespace pellacord_update
