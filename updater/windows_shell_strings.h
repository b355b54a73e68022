// Text forms the Win32 layer hands to the shell and to process creation.
// Pure string work, kept apart so every build can test it.
#pragma once

#include <string>

namespace pellacord_update {

// The shell's file operations take lists of paths, each ended by one NUL and
// the list ended by a second one. Returns a one-path list: the path followed
// by two NUL characters (size() counts both).
std::string ShellPathList(const std::string& path);

// Source pattern that names everything inside a folder but not the folder
// itself: folder + "\*".
std::string FolderContentPattern(const std::string& folder);

// Command line that starts exactly the given program even when its path holds
// spaces: the path in double quotes. Windows paths cannot contain '"', so no
// escaping is needed.
std::string QuotedCommandLine(const std::string& programPath);

}  // namespace pellacord_update
