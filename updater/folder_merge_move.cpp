#include "folder_merge_move.h"

#include <system_error>
#include <vector>

namespace pellacord_update {

namespace fs = std::filesystem;

namespace {

// Names are read first and moved afterwards: a folder's listing is not
// reliable while entries leave it.
std::vector<fs::path> ListFolder(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

bool IsRealFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

void MoveEntry(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (IsRealFolder(from) && IsRealFolder(to)) {
    MergeMoveFolderContent(from, to);
    fs::remove(from, error);  // only succeeds when everything went over
    return;
  }
  // rename() replaces an existing file in one step.
  fs::rename(from, to, error);
}

}  // namespace

void MergeMoveFolderContent(const fs::path& sourceFolder, const fs::path& destinationFolder) {
  for (const fs::path& entry : ListFolder(sourceFolder)) {
    MoveEntry(entry, destinationFolder / entry.filename());
  }
}

}  // namespace pellacord_update
