// The updater's steps against a scripted platform that records every call,
// pretends to sleep and keeps a tiny in-memory file tree.
#include "update_steps.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <ostream>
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

  void MoveFolderContent(const std::string& sourceFolder,
                         const std::string& destinationFolder) override {
    calls.push_back("move " + sourceFolder + " -> " + destinationFolder);
    const std::string prefix = sourceFolder + "\\";
    for (auto it = files.begin(); it != files.end();) {
      if (it->first.compare(0, prefix.size(), prefix) == 0) {
        files[destinationFolder + it->first.substr(prefix.size())] = it->second;
        it = files.erase(it);
      } else {
        ++it;
      }
    }
  }

  void StartProgram(const std::string& programPath) override {
    calls.push_back("start " + programPath);
  }
};

const std::string kFind = "find Pellacord";
const std::string kPoll = "sleep 500";
const std::string kMove = std::string("move ") + kFolder + "tmp -> " + kFolder;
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

  EXPECT_EQ(RunUpdate(platform), 0);
  EXPECT_EQ(platform.calls, testCase.expectedCalls);
  EXPECT_TRUE(platform.findAnswers.empty()) << "the loop ended before no window was left";
}

INSTANTIATE_TEST_SUITE_P(
    UpdateSteps, CloseLoop,
    ::testing::Values(
        // No main window: only the settle time passes before the move.
        CloseLoopCase{"NoWindow", {std::nullopt}, {"folder", kFind, kPoll, kMove, kStart}},
        // Two windows: each poll closes the one returned first.
        CloseLoopCase{"TwoWindows",
                      {WindowId{11}, WindowId{22}, std::nullopt},
                      {"folder", kFind, "close 11", kPoll, kFind, "close 22", kPoll, kFind, kPoll,
                       kMove, kStart}},
        // A window that outlives one close request is asked again at the
        // next poll, and the loop waits for it.
        CloseLoopCase{"SlowWindow",
                      {WindowId{11}, WindowId{11}, WindowId{22}, std::nullopt},
                      {"folder", kFind, "close 11", kPoll, kFind, "close 11", kPoll, kFind,
                       "close 22", kPoll, kFind, kPoll, kMove, kStart}}),
    [](const ::testing::TestParamInfo<CloseLoopCase>& param) {
      return std::string(param.param.name);
    });

TEST(UpdateSteps, KeepsPollingForAsLongAsTheWindowStays) {
  ScriptedPlatform platform;
  constexpr int kPolls = 200;
  for (int i = 0; i < kPolls; ++i) {
    platform.findAnswers.push_back(WindowId{7});
  }

  EXPECT_EQ(RunUpdate(platform), 0);

  std::vector<std::string> expected{"folder"};
  for (int i = 0; i < kPolls; ++i) {
    expected.insert(expected.end(), {kFind, "close 7", kPoll});
  }
  expected.insert(expected.end(), {kFind, kPoll, kMove, kStart});
  EXPECT_EQ(platform.calls, expected);
}

struct UpdateFolderCase {
  const char* name;
  std::map<std::string, std::string> filesBefore;
  std::map<std::string, std::string> filesAfter;
};

void PrintTo(const UpdateFolderCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class UpdateFolder : public ::testing::TestWithParam<UpdateFolderCase> {};

TEST_P(UpdateFolder, MovesWhateverIsThereAndAlwaysStarts) {
  const UpdateFolderCase& testCase = GetParam();
  ScriptedPlatform platform;
  platform.files = testCase.filesBefore;

  EXPECT_EQ(RunUpdate(platform), 0);
  EXPECT_EQ(platform.files, testCase.filesAfter);
  ASSERT_GE(platform.calls.size(), 2u);
  EXPECT_EQ(platform.calls[platform.calls.size() - 2], kMove);
  EXPECT_EQ(platform.calls.back(), kStart);
}

const std::string kExe = std::string(kFolder) + "Pellacord.exe";
const std::string kTmp = std::string(kFolder) + "tmp\\";

INSTANTIATE_TEST_SUITE_P(
    UpdateSteps, UpdateFolder,
    ::testing::Values(
        // Nothing under tmp (missing or empty look the same to this fake;
        // the Linux end-to-end tests run both on a real folder).
        UpdateFolderCase{"NothingToMove", {{kExe, "old"}}, {{kExe, "old"}}},
        UpdateFolderCase{
            "ReplacesAndAdds",
            {{kExe, "old"}, {kTmp + "Pellacord.exe", "new"}, {kTmp + "lang\\en.txt", "en"}},
            {{kExe, "new"}, {std::string(kFolder) + "lang\\en.txt", "en"}}}),
    [](const ::testing::TestParamInfo<UpdateFolderCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace pellacord_update
