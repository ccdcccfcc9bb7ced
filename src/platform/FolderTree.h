#pragma once
// Removing folders and files below a known place, without ever following a
// symbolic link elsewhere.
#include "platform/Result.h"

#include <string>

namespace platform {

// Removes the folder with everything below it. A read-only file loses its
// read-only bit before it is deleted, and a folder without write permission gets
// it so that its entries can go. A symbolic link is removed itself, never
// followed: its target stays as it is, also when the path itself is one. The walk
// goes on past an entry that cannot be removed. Done when the folder is gone and
// nothing failed; an error (the first failure) for an empty path, a path that is
// no folder, or anything left behind.
Result<> DeleteFolderTree(const std::string& path);

// Deletes one file (a read-only one too) or symbolic link, never a folder. Done
// when nothing is left at the path: also when there was nothing.
Result<> DeleteFileEntry(const std::string& path);

// As DeleteFolderTree and DeleteFileEntry for the path `relative` below the
// folder `root`, where no component of `relative` may be a symbolic link: each
// one is opened without following links (openat with O_NOFOLLOW), so a link
// anywhere on the way, the last component included, is left as it is, with a
// log line, and nothing it points to is touched. `root` itself is trusted. Done
// when nothing is left at the path (also when there was nothing); an error when
// something stayed or a link was passed over.
Result<> DeleteFolderTreeBelow(const std::string& root, const std::string& relative);
Result<> DeleteFileEntryBelow(const std::string& root, const std::string& relative);

// True when the path itself is a symbolic link.
bool IsSymbolicLink(const std::string& path);

} // namespace platform
