#pragma once
// New files with names no one else can foresee or take first.
#include <string>

namespace platform {

// Creates an empty file folder/prefix + six random characters + suffix (mode
// 0600), failing rather than opening a file that exists; its path, or "".
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix);

} // namespace platform
