/*
 * Replaces one file in a folder in a single step. The bytes are written to a temporary file in
 * that folder, flushed, and then renamed onto the name. Every step goes through a descriptor of
 * the folder, so the folder path is looked up only once. SyncFolder flushes a folder's own
 * entries, and MayWriteInFolder reports whether new entries can be made there.
 */
#include "platform/FolderFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Rejects anything that would leave the folder or name the folder itself, such as "a/b", "." or
// "..".
bool IsSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

Result<> WriteFileInFolder(const std::string& folder, std::string_view name, std::string_view bytes) {
    if (folder.empty()) return Fail("write a file: no folder given");
    if (!IsSingleName(name)) return Fail("write in " + folder + ": not a file name: " + std::string(name));
    std::error_code ec;
    // A failure here is ignored, because the open below reports a missing folder.
    std::filesystem::create_directories(folder, ec);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return FailErrno("open the folder " + folder);

    // A short temporary name, so that a name near the length limit still has one.
    std::string tmp;
    int fd = -1;
    // For example, pid 4242 tries ".write-4242-0.tmp" and then "-1". O_EXCL and O_NOFOLLOW refuse
    // an existing file or link, and only EEXIST moves on to the next of 16 names.
    for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = ".write-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        ::close(dir);
        return FailErrno("create " + folder + "/" + tmp, err);
    }
    const std::string target(name);
    std::string failed; // the step that failed
    int err = 0;
    if (!WriteAll(fd, bytes))
        failed = "write", err = errno;
    // On disk before it takes the name: a crash or power loss leaves the old
    // file or the new one, never an empty one.
    else if (::fsync(fd) != 0)
        failed = "fsync", err = errno;
    // close runs even after a failed write, but a close error is kept only when nothing failed
    // before it.
    if (::close(fd) != 0 && failed.empty()) failed = "close", err = errno;
    if (failed.empty() && ::renameat(dir, tmp.c_str(), dir, target.c_str()) != 0)
        failed = "rename", err = errno;
    // On failure the temporary file is removed and the target keeps its old contents.
    if (!failed.empty()) {
        ::unlinkat(dir, tmp.c_str(), 0);
        ::close(dir);
        return FailErrno(failed + " " + folder + "/" + tmp + (failed == "rename" ? " to " + target : ""), err);
    }
    ::fsync(dir); // the rename itself
    ::close(dir);
    return {};
}

Result<> SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return FailErrno("open the folder " + folder);
    const int rc = ::fsync(dir);
    // errno is saved before close, which could change it.
    const int err = errno;
    ::close(dir);
    if (rc != 0) return FailErrno("fsync the folder " + folder, err);
    return {};
}

bool MayWriteInFolder(const std::string& folder) {
    // Creating an entry needs both write and search permission. access checks them with the real
    // user and group ids.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace platform
