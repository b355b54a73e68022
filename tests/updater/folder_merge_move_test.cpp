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

// Links in the source move as links; neither a link in the source nor one in
// the destination is followed, so nothing outside the two folders is read,
// moved or written.
TEST_F(FolderMergeMove, LinksMoveAsLinksAndAreNeverFollowed) {
  const fs::path outside = root_ / "outside";
  const fs::path outsideToo = root_ / "outside-too";
  Write(outside / "secret.key", "private");
  Write(outside / "docs" / "letter.txt", "letter");
  fs::create_directories(outsideToo);
  Write(install_ / "plugins" / "keep.dll", "kept");
  fs::create_directory_symlink(outsideToo, install_ / "lang");
  fs::create_directories(tmp_);
  fs::create_directory_symlink(outside, tmp_ / "linked-folder");
  fs::create_symlink(outside / "secret.key", tmp_ / "linked-file");
  // Same names as a real folder and a link in the destination.
  fs::create_directory_symlink(outside, tmp_ / "plugins");
  Write(tmp_ / "lang" / "en.txt", "en");

  MergeMoveFolderContent(tmp_, install_);

  EXPECT_TRUE(fs::is_symlink(install_ / "linked-folder"));
  EXPECT_EQ(fs::read_symlink(install_ / "linked-folder"), outside);
  EXPECT_TRUE(fs::is_symlink(install_ / "linked-file"));
  EXPECT_EQ(fs::read_symlink(install_ / "linked-file"), outside / "secret.key");
  // A link never merges into a folder, nor a folder into what a link points at.
  EXPECT_TRUE(fs::is_symlink(tmp_ / "plugins"));
  EXPECT_FALSE(fs::exists(install_ / "plugins" / "secret.key"));
  EXPECT_EQ(Read(install_ / "plugins" / "keep.dll"), "kept");
  EXPECT_TRUE(fs::is_symlink(install_ / "lang"));
  EXPECT_TRUE(fs::is_empty(outsideToo));
  EXPECT_EQ(Read(tmp_ / "lang" / "en.txt"), "en");
  // What the links point at is where it was.
  EXPECT_EQ(Read(outside / "secret.key"), "private");
  EXPECT_EQ(Read(outside / "docs" / "letter.txt"), "letter");
}

}  // namespace
}  // namespace pellacord_update
