// Moves a folder's content over another folder the way the Windows shell's
// move does: files replace files of the same name, a subfolder that already
// exists at the destination is merged entry by entry, anything else is
// renamed into place.
#pragma once

#include <filesystem>

namespace pellacord_update {

// Never throws. An entry that cannot be moved stays where it was and the
// others are still moved; the source folder itself always stays. A merged
// subfolder is removed from the source once it is empty.
void MergeMoveFolderContent(const std::filesystem::path& sourceFolder,
                            const std::filesystem::path& destinationFolder);

}  // namespace pellacord_update
