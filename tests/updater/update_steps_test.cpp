// The updater's steps against a scripted platform that records every call,
// pretends to sleep and keeps a tiny in-memory file tree.
#include "update_steps.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pellacord_update {
namespace {

constexpr const char kFolder[] = "C:\\Program Files\\Pellacord\\";

class ScriptedPlatform final : public UpdatePlatform {
 public:
  // Each look for a window takes the next scripted answer; once the script
  // is used up no window is left.
  std::deque<std::optional<WindowId>> findAnswers;
  // Files by full path.
  std::map<std::string, std::string> files;
  // What the update folder is; its files are in `files` either way.
  PathKind updateFolderKind = PathKind::kFolder;
  // Files the move cannot take over (they stay where they are).
  std::set<std::string> stuck;
  bool listingFails = false;
  std::vector<std::string> calls;

  std::string InstallationFolder() override {
    calls.push_back("folder");
    return kFolder;
  }

  std::optional<WindowId> FindWindowOfClass(const std::string& windowClass) override {
    calls.push_back("find " + windowClass);
    if (findAnswers.empty()) {
      return std::nullopt;
    }
    const auto answer = findAnswers.front();
    findAnswers.pop_front();
    return answer;
  }

  void PostCloseRequest(WindowId window) override {
    calls.push_back("close " + std::to_string(window));
  }

  void SleepMilliseconds(unsigned milliseconds) override {
    calls.push_back("sleep " + std::to_string(milliseconds));
  }

  PathKind InspectPath(const std::string& path) override {
    calls.push_back("inspect " + path);
    return updateFolderKind;
  }

  void MoveFolderContent(const std::string& sourceFolder,
                         const std::string& destinationFolder) override {
    calls.push_back("move " + sourceFolder + " -> " + destinationFolder);
    const std::string prefix = sourceFolder + "\\";
    for (auto it = files.begin(); it != files.end();) {
      if (it->first.compare(0, prefix.size(), prefix) == 0 && stuck.count(it->first) == 0) {
        files[destinationFolder + it->first.substr(prefix.size())] = it->second;
        it = files.erase(it);
      } else {
        ++it;
      }
    }
  }

  // The first path component of every file under the folder.
  std::optional<std::vector<std::string>> ListFolder(const std::string& folder) override {
    calls.push_back("list " + folder);
    if (listingFails) {
      return std::nullopt;
    }
    const std::string prefix = folder + "\\";
    std::set<std::string> names;
    for (const auto& file : files) {
      if (file.first.compare(0, prefix.size(), prefix) == 0) {
        const std::string rest = file.first.substr(prefix.size());
        names.insert(rest.substr(0, rest.find('\\')));
      }
    }
    // Listing order is the file system's business; the steps must not rely on it.
    return std::vector<std::string>(names.rbegin(), names.rend());
  }

  void ReportProblem(const std::string& line) override { calls.push_back("report " + line); }

  void StartProgram(const std::string& programPath) override {
    calls.push_back("start " + programPath);
  }
};

const std::string kUpdateFolder = std::string(kFolder) + "tmp";
const std::string kFind = "find Pellacord";
const std::string kPoll = "sleep 500";
const std::string kInspect = "inspect " + kUpdateFolder;
const std::string kMove = "move " + kUpdateFolder + " -> " + kFolder;
const std::string kList = "list " + kUpdateFolder;
const std::string kStart = std::string("start ") + kFolder + "Pellacord.exe";

struct CloseLoopCase {
  const char* name;
  std::vector<std::optional<WindowId>> findAnswers;
  std::vector<std::string> expectedCalls;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CloseLoopCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class CloseLoop : public ::testing::TestWithParam<CloseLoopCase> {};

TEST_P(CloseLoop, ClosesEachWindowFoundThenSettlesMovesAndStarts) {
  const CloseLoopCase& testCase = GetParam();
  ScriptedPlatform platform;
  platform.findAnswers.assign(testCase.findAnswers.begin(), testCase.findAnswers.end());

  EXPECT_EQ(RunUpdate(platform), kExitDone);
  EXPECT_EQ(platform.calls, testCase.expectedCalls);
  EXPECT_TRUE(platform.findAnswers.empty()) << "the loop ended before no window was left";
}

INSTANTIATE_TEST_SUITE_P(
    UpdateSteps, CloseLoop,
    ::testing::Values(
        // No main window: only the settle time passes before the move.
        CloseLoopCase{
            "NoWindow", {std::nullopt}, {"folder", kFind, kPoll, kInspect, kMove, kList, kStart}},
        // Two windows: each poll closes the one returned first.
        CloseLoopCase{"TwoWindows",
                      {WindowId{11}, WindowId{22}, std::nullopt},
                      {"folder", kFind, "close 11", kPoll, kFind, "close 22", kPoll, kFind, kPoll,
                       kInspect, kMove, kList, kStart}},
        // A window that outlives one close request is asked again at the
        // next poll, and the loop waits for it.
        CloseLoopCase{"SlowWindow",
                      {WindowId{11}, WindowId{11}, WindowId{22}, std::nullopt},
                      {"folder", kFind, "close 11", kPoll, kFind, "close 11", kPoll, kFind,
                       "close 22", kPoll, kFind, kPoll, kInspect, kMove, kList, kStart}}),
    [](const ::testing::TestParamInfo<CloseLoopCase>& param) {
      return std::string(param.param.name);
    });

TEST(UpdateSteps, KeepsPollingForAsLongAsTheWindowStays) {
  ScriptedPlatform platform;
  constexpr int kPolls = 200;
  for (int i = 0; i < kPolls; ++i) {
    platform.findAnswers.push_back(WindowId{7});
  }

  EXPECT_EQ(RunUpdate(platform), kExitDone);

  std::vector<std::string> expected{"folder"};
  for (int i = 0; i < kPolls; ++i) {
    expected.insert(expected.end(), {kFind, "close 7", kPoll});
  }
  expected.insert(expected.end(), {kFind, kPoll, kInspect, kMove, kList, kStart});
  EXPECT_EQ(platform.calls, expected);
}

struct UpdateFolderCase {
  const char* name;
  std::map<std::string, std::string> filesBefore;
  std::map<std::string, std::string> filesAfter;
  int exitCode;
  // The one line reported, or empty when nothing is.
  std::string report;
  PathKind updateFolderKind = PathKind::kFolder;
  std::set<std::string> stuck = {};
  bool listingFails = false;
};

void PrintTo(const UpdateFolderCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class UpdateFolder : public ::testing::TestWithParam<UpdateFolderCase> {};

TEST_P(UpdateFolder, MovesOnlyFromARealFolderReportsWhatStayedAndAlwaysStarts) {
  const UpdateFolderCase& testCase = GetParam();
  ScriptedPlatform platform;
  platform.files = testCase.filesBefore;
  platform.updateFolderKind = testCase.updateFolderKind;
  platform.stuck = testCase.stuck;
  platform.listingFails = testCase.listingFails;

  EXPECT_EQ(RunUpdate(platform), testCase.exitCode);
  EXPECT_EQ(platform.files, testCase.filesAfter);

  std::vector<std::string> reports;
  for (const std::string& call : platform.calls) {
    if (call.compare(0, 7, "report ") == 0) {
      reports.push_back(call.substr(7));
    }
  }
  if (testCase.report.empty()) {
    EXPECT_TRUE(reports.empty()) << reports.front();
  } else {
    EXPECT_EQ(reports, std::vector<std::string>{testCase.report});
  }

  // Only a folder of its own is moved from, and looked at afterwards.
  std::vector<std::string> updateCalls;
  for (const std::string& call : platform.calls) {
    if (call == kInspect || call == kMove || call == kList) {
      updateCalls.push_back(call);
    }
  }
  if (testCase.updateFolderKind == PathKind::kFolder) {
    EXPECT_EQ(updateCalls, (std::vector<std::string>{kInspect, kMove, kList}));
  } else {
    EXPECT_EQ(updateCalls, std::vector<std::string>{kInspect});
  }
  // The main program is started whatever happened, as the last step.
  EXPECT_EQ(platform.calls.back(), kStart);
}

const std::string kExe = std::string(kFolder) + "Pellacord.exe";
const std::string kTmp = kUpdateFolder + "\\";
const std::string kSecret = kTmp + "secret.key";
const std::string kNothingMoved = "PellacordUpdate: nothing moved: " + kUpdateFolder;
const std::string kIncomplete = "PellacordUpdate: update incomplete, still in " + kUpdateFolder;

INSTANTIATE_TEST_SUITE_P(
    UpdateSteps, UpdateFolder,
    ::testing::Values(
        UpdateFolderCase{"NothingToMove", {{kExe, "old"}}, {{kExe, "old"}}, kExitDone, ""},
        UpdateFolderCase{"MissingUpdateFolder",
                         {{kExe, "old"}},
                         {{kExe, "old"}},
                         kExitDone,
                         "",
                         PathKind::kMissing},
        UpdateFolderCase{
            "ReplacesAndAdds",
            {{kExe, "old"}, {kTmp + "Pellacord.exe", "new"}, {kTmp + "lang\\en.txt", "en"}},
            {{kExe, "new"}, {std::string(kFolder) + "lang\\en.txt", "en"}},
            kExitDone,
            ""},
        // A link or junction as the update folder leads outside the
        // installation: what it points at is left alone.
        UpdateFolderCase{"LinkAsUpdateFolder",
                         {{kExe, "old"}, {kSecret, "private"}},
                         {{kExe, "old"}, {kSecret, "private"}},
                         kExitUpdateFolderRefused,
                         kNothingMoved + " is a link, not a folder",
                         PathKind::kLink},
        UpdateFolderCase{"FileAsUpdateFolder",
                         {{kExe, "old"}},
                         {{kExe, "old"}},
                         kExitUpdateFolderRefused,
                         kNothingMoved + " is not a folder",
                         PathKind::kOther},
        UpdateFolderCase{"UnreadableUpdateFolder",
                         {{kExe, "old"}},
                         {{kExe, "old"}},
                         kExitUpdateFolderRefused,
                         kNothingMoved + " cannot be examined",
                         PathKind::kUnreadable},
        // What cannot go over stays; the rest still moves, and the one
        // line names every entry left, in a stable order.
        UpdateFolderCase{"EntriesStayBehind",
                         {{kExe, "old"},
                          {kTmp + "Pellacord.exe", "new"},
                          {kTmp + "z.dll", "z"},
                          {kTmp + "lang\\en.txt", "en"},
                          {kTmp + "lang\\de.txt", "de"}},
                         {{kExe, "new"},
                          {kTmp + "z.dll", "z"},
                          {kTmp + "lang\\en.txt", "en"},
                          {std::string(kFolder) + "lang\\de.txt", "de"}},
                         kExitUpdateIncomplete,
                         kIncomplete + ": lang, z.dll",
                         PathKind::kFolder,
                         {kTmp + "z.dll", kTmp + "lang\\en.txt"}},
        // A name cannot break the report into two lines.
        UpdateFolderCase{"ControlCharacterInName",
                         {{kExe, "old"}, {kTmp + "bad\nname", "x"}},
                         {{kExe, "old"}, {kTmp + "bad\nname", "x"}},
                         kExitUpdateIncomplete,
                         kIncomplete + ": bad?name",
                         PathKind::kFolder,
                         {kTmp + "bad\nname"}},
        UpdateFolderCase{"UpdateFolderUnreadableAfterTheMove",
                         {{kExe, "old"}, {kTmp + "Pellacord.exe", "new"}},
                         {{kExe, "new"}},
                         kExitUpdateIncomplete,
                         "PellacordUpdate: cannot check what stayed in " + kUpdateFolder,
                         PathKind::kFolder,
                         {},
                         true}),
    [](const ::testing::TestParamInfo<UpdateFolderCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace pellacord_update
