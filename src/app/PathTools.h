#pragma once
// Path and file helpers of installation and uninstallation.
#include "platform/Result.h"

#include <cstddef>
#include <string>

// Writes the text before the last "/" as the folder and the text after it as the
// name (either output may be null); returns 0, writing nothing, when there is no
// "/". (A backslash is an ordinary character of a Linux file name.)
int SplitPath(const std::string& path, std::string* folder, std::string* name);
// Creates the folder with every missing parent; 0 for an empty path or the root,
// else 1 (failures are not reported: the caller looks for the folder itself).
int CreateDirectoryTree(const std::string& path);
// True when a and b lead to the same place once links, "." and ".." are resolved
// (missing trailing parts compared as written). A path that cannot be resolved
// (a link loop, a folder that cannot be searched) is never the same as another.
bool SameFile(const std::string& a, const std::string& b);
// True when path names an existing file that can be opened for reading.
bool FileExists(const std::string& path);
// Appends text to the file, creating it when missing (never through a symbolic
// link); the number of bytes written, or why none were.
platform::Result<std::size_t> AppendTextFile(const std::string& path, const std::string& text);
// The number of files below folder, sub-folders counted recursively (not the
// sub-folders themselves); 0 for an empty path, 1 for a folder that cannot be
// listed.
int CountFiles(const std::string& folder);
