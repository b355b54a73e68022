/*
 * Checks the strings the Win32 layer builds for the shell and for process creation: the double-nul
 * path list, the folder-content wildcard and the quoted command line.
 */
#include "windows_shell_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace pellacord_update {
namespace {

TEST(ShellPathList, IsThePathFollowedByTwoNuls) {
  const std::string path = "C:\\Program Files\\Pellacord\\tmp\\*";
  const std::string list = ShellPathList(path);
  ASSERT_EQ(list.size(), path.size() + 2);
  EXPECT_EQ(list.compare(0, path.size(), path), 0);
  EXPECT_EQ(list[path.size()], '\0');
  EXPECT_EQ(list[path.size() + 1], '\0');
  // As the shell reads it: the first string, then an empty one ends the list.
  EXPECT_STREQ(list.c_str(), "C:\\Program Files\\Pellacord\\tmp\\*");
  // The second string starts one byte past the first nul, and its length must be 0 for the shell
  // to see the end of the list.
  EXPECT_EQ(std::strlen(list.c_str() + std::strlen(list.c_str()) + 1), 0u);
}

TEST(FolderContentPattern, NamesEverythingInsideTheFolder) {
  EXPECT_EQ(FolderContentPattern("C:\\Program Files\\Pellacord\\tmp"),
            "C:\\Program Files\\Pellacord\\tmp\\*");
}

TEST(QuotedCommandLine, KeepsAPathWithSpacesInOnePiece) {
  EXPECT_EQ(QuotedCommandLine("C:\\Program Files\\Pellacord\\Pellacord.exe"),
            "\"C:\\Program Files\\Pellacord\\Pellacord.exe\"");
  // A path without spaces is quoted too, so the quotes do not depend on the path's content.
  EXPECT_EQ(QuotedCommandLine("D:\\P\\Pellacord.exe"), "\"D:\\P\\Pellacord.exe\"");
}

}  // namespace
}  // namespace pellacord_update
