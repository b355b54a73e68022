/*
 * Builds the strings the Win32 layer passes on: a one-path list ended by two NULs, a
 * folder-content wildcard and a quoted command line.
 */
#include "windows_shell_strings.h"

namespace pellacord_update {

std::string ShellPathList(const std::string& path) {
  std::string list = path;
  list.push_back('\0');  // ends the path
  list.push_back('\0');  // ends the list
  return list;
}

std::string FolderContentPattern(const std::string& folder) {
  // For example, C:\App becomes C:\App\*.
  return folder + "\\*";
}

std::string QuotedCommandLine(const std::string& programPath) {
  return "\"" + programPath + "\"";
}

}  // namespace pellacord_update
