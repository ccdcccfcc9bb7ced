/*
 * Creates a unique empty file with mkstemps and returns only its path.
 */
#include "platform/TempFile.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix,
                             const std::string& suffix) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += prefix + "XXXXXX" + suffix;
    // The suffix length tells mkstemps which six characters before it to replace; the descriptor
    // is closed, and the file stays in place.
    int fd = ::mkstemps(path.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

} // namespace platform
