// The Linux move on real folders: replace, add, merge, keep the source.
#include "folder_merge_move.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pellacord_update {
namespace {

namespace fs = std::filesystem;

class FolderMergeMove : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "merge-move-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    install_ = root_ / "install";
    tmp_ = install_ / "tmp";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_, install_, tmp_;
};

TEST_F(FolderMergeMove, ReplacesAddsAndMergesExistingSubfolders) {
  Write(install_ / "data.txt", "old");
  Write(install_ / "plugins" / "keep.dll", "kept");
  Write(install_ / "plugins" / "over.dll", "old");
  Write(tmp_ / "data.txt", "new");
  Write(tmp_ / "added.txt", "added");
  Write(tmp_ / ".hidden", "hidden");
  Write(tmp_ / "plugins" / "over.dll", "new");
  Write(tmp_ / "plugins" / "deep" / "added.dll", "deep");
  Write(tmp_ / "lang" / "en.txt", "en");

  MergeMoveFolderContent(tmp_, install_);

  EXPECT_EQ(Read(install_ / "data.txt"), "new");
  EXPECT_EQ(Read(install_ / "added.txt"), "added");
  EXPECT_EQ(Read(install_ / ".hidden"), "hidden");
  EXPECT_EQ(Read(install_ / "plugins" / "keep.dll"), "kept");
  EXPECT_EQ(Read(install_ / "plugins" / "over.dll"), "new");
  EXPECT_EQ(Read(install_ / "plugins" / "deep" / "added.dll"), "deep");
  EXPECT_EQ(Read(install_ / "lang" / "en.txt"), "en");
  EXPECT_TRUE(fs::is_directory(tmp_));
  EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(FolderMergeMove, MissingSourceChangesNothing) {
  Write(install_ / "data.txt", "old");
  MergeMoveFolderContent(tmp_, install_);
  EXPECT_EQ(Read(install_ / "data.txt"), "old");
  EXPECT_FALSE(fs::exists(tmp_));
}

TEST_F(FolderMergeMove, EmptySourceStays) {
  Write(install_ / "data.txt", "old");
  fs::create_directories(tmp_);
  MergeMoveFolderContent(tmp_, install_);
  EXPECT_EQ(Read(install_ / "data.txt"), "old");
  EXPECT_TRUE(fs::is_directory(tmp_));
}

// An entry that cannot go over (a file where a folder stands) stays in the
// source; the others still move.
TEST_F(FolderMergeMove, AnEntryThatCannotMoveStaysAndTheRestMoves) {
  Write(install_ / "clash" / "inside.txt", "folder");
  Write(tmp_ / "clash", "file");
  Write(tmp_ / "other.txt", "other");

  MergeMoveFolderContent(tmp_, install_);

  EXPECT_EQ(Read(install_ / "clash" / "inside.txt"), "folder");
  EXPECT_EQ(Read(tmp_ / "clash"), "file");
  EXPECT_EQ(Read(install_ / "other.txt"), "other");
}

}  // namespace
}  // namespace pellacord_update
