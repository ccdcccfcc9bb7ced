#pragma once
// Writing one file into a given folder, never anywhere else.
#include "platform/Result.h"

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` as the file `name` of `folder`, creating the folder (with its
// parents) when it is missing. `name` must be a single file name: empty, ".",
// ".." and names with "/" or NUL are refused. The text goes to a new temporary
// file of the folder first, which is then renamed over `name`: an existing file
// is replaced whole, and a symbolic link of that name is replaced itself, never
// followed. An error when nothing was written (the folder is left as it was).
Result<> WriteFileInFolder(const std::string& folder, std::string_view name, std::string_view bytes);

// Makes the folder's entries (a rename into it, say) durable: fsync of the folder.
Result<> SyncFolder(const std::string& folder);

// Whether this process may make and remove files in folder (an existing folder).
bool MayWriteInFolder(const std::string& folder);

} // namespace platform
