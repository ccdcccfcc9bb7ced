/*
 * Removes folder trees and single files without following symbolic links anywhere. The path-based
 * calls check the path itself with lstat. The "Below" calls go through AtEntryBelow. It uses
 * OpenParentBelow to open every component of `relative` with O_NOFOLLOW, then reads the last
 * entry's kind without following it and hands the open parent and the name to a lambda.
 * DeleteEntries empties an open folder recursively, working only through openat/unlinkat relative
 * to descriptors, and keeps the first error while it goes on. Each descriptor is closed by the
 * function that opened it.
 */
#include "platform/FolderTree.h"
#include "platform/Log.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <vector>

namespace platform {
namespace {

// Gives a read-only regular file (entry `name` of the open folder `dir`) its
// owner's write bit back. Opened without following a link, so a link swapped in
// meanwhile is never touched.
void ClearReadOnly(int dir, const char* name) {
    // O_NONBLOCK keeps the open from hanging on a FIFO or device put under the name; fstat then
    // checks that what was opened is a regular file.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    // The mask 07777 keeps the permission, setuid/setgid and sticky bits and only adds S_IWUSR:
    // mode 0444 becomes 0644.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
    ::close(fd);
}

// Removes every entry of the open folder `dir` (whose path is `path`, for the
// error), going on past an entry that stays; the first failure.
Result<> DeleteEntries(int dir, const std::string& path) {
    // Holds only the earliest error; later failures are dropped, and the loop still visits every
    // entry.
    std::optional<Error> first;
    auto failed = [&](const std::string& what) {
        if (!first) first = FailErrno(what).error();
    };
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used and `dir` stays open for openat/unlinkat and for the caller's own close.
    const int listFd = ::dup(dir);
    if (listFd < 0) return FailErrno("list " + path);
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        // errno is saved first because close may change it.
        const int err = errno;
        ::close(listFd);
        return FailErrno("list " + path, err);
    }
    while (const dirent* e = ::readdir(list)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string entry = path + "/" + name;
        struct stat st {};
        // With AT_SYMLINK_NOFOLLOW a link reports as a link, not a folder, so it reaches the plain
        // unlinkat below and only the link goes. ENOENT means the entry vanished since readdir,
        // which is no failure.
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) failed("stat " + entry);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                failed("open " + entry);
                continue;
            }
            struct stat sst {};
            // Unlinking a folder's entries needs both write and search permission; both are added
            // when either is missing, e.g. 0555 becomes 0755.
            if (::fstat(sub, &sst) == 0 && (sst.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
                ::fchmod(sub, (sst.st_mode & 07777) | S_IWUSR | S_IXUSR);
            // Recurses once per folder level, holding one descriptor per level plus its duplicate.
            auto below = DeleteEntries(sub, entry);
            ::close(sub);
            // The folder's own removal is still tried after a failure below; since `first` is then
            // already set, that second failure adds nothing.
            if (!below && !first) first = below.error();
            if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0) failed("remove " + entry);
            continue;
        }
        // ClearReadOnly reopens by name with O_NOFOLLOW, so an entry swapped in after fstatat is
        // checked again there.
        if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) ClearReadOnly(dir, name.c_str());
        if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) failed("remove " + entry);
    }
    ::closedir(list);
    if (first) return std::unexpected(*first);
    return {};
}

// Absent: root or a folder on the way is missing, which callers treat as nothing to delete.
// Refused: "..", an empty path, or a link or file on the way.
enum class Walk { Opened, Absent, Refused };

// Opens the folder that holds the last component of `relative` below `root`,
// every component on the way without following a link. `last` gets that
// component's name.
Walk OpenParentBelow(const std::string& root, const std::string& relative, int& parent, std::string& last) {
    std::vector<std::string> parts;
    // The bound `<=` also handles the piece after the last slash. Empty pieces and "." are
    // dropped, so "a//b/./c" gives a, b, c. Any ".." refuses the whole path, and "" or "/" leaves
    // no parts.
    for (std::size_t at = 0; at <= relative.size();) {
        std::size_t slash = relative.find('/', at);
        if (slash == std::string::npos) slash = relative.size();
        std::string part = relative.substr(at, slash - at);
        if (part == "..") return Walk::Refused;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        at = slash + 1;
    }
    if (root.empty() || parts.empty()) return Walk::Refused;
    // The root is opened following links; only the components below it are opened with O_NOFOLLOW.
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno == ENOENT ? Walk::Absent : Walk::Refused;
    // Every component but the last is opened as a folder. Each step closes the previous
    // descriptor, so only one is held at a time. errno is kept before that close.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(dir);
        if (next < 0) {
            if (error == ENOENT) return Walk::Absent;
            // ELOOP: a link; ENOTDIR: a file, or a link on systems that say so.
            qCWarning(lcPlatform) << "not followed:" << (root + "/" + relative).c_str()
                                  << "has a link or a file at" << parts[i].c_str();
            return Walk::Refused;
        }
        dir = next;
    }
    // The caller owns `parent` and must close it.
    parent = dir;
    last = parts.back();
    return Walk::Opened;
}

// The entry's kind, without following it; false when it is not there.
bool EntryAt(int dir, const std::string& name, struct stat& st) {
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

namespace {

// Runs act(parent, name, kind) on the entry at relative below root, its kind read
// without following it; done when the entry is not there, an error when the way
// to it is refused.
template <class Act>
Result<> AtEntryBelow(const std::string& root, const std::string& relative, Act act) {
    int parent = -1;
    std::string name;
    switch (OpenParentBelow(root, relative, parent, name)) {
    case Walk::Absent:
        return {};
    case Walk::Refused:
        return Fail("not followed: " + root + "/" + relative + " (a link, a file or \"..\" on the way)");
    case Walk::Opened:
        break;
    }
    struct stat st {};
    Result<> done;
    // fstatat failing with ENOENT leaves `done` a success: the entry is simply not there.
    if (EntryAt(parent, name, st))
        done = act(parent, name, st);
    else if (errno != ENOENT)
        done = FailErrno("stat " + root + "/" + relative);
    ::close(parent);
    return done;
}

} // namespace

Result<> DeleteFolderTreeBelow(const std::string& root, const std::string& relative) {
    const std::string path = root + "/" + relative;
    return AtEntryBelow(root, relative, [&](int parent, const std::string& name, const struct stat& st) -> Result<> {
        // A link at the last component is neither followed nor removed.
        if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
            qCWarning(lcPlatform) << "not followed:" << path.c_str() << "is no folder";
            return Fail("not followed: " + path + " is no folder");
        }
        const int dir = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // When the folder cannot be opened, its removal is still tried below, and the open error
        // is the one returned.
        Result<> entries = dir >= 0 ? DeleteEntries(dir, path) : FailErrno("open " + path);
        if (dir >= 0) ::close(dir);
        // The removal error is returned only when emptying succeeded, so the first failure is the
        // one reported.
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && entries) return FailErrno("remove " + path);
        return entries;
    });
}

Result<> DeleteFileEntryBelow(const std::string& root, const std::string& relative) {
    const std::string path = root + "/" + relative;
    return AtEntryBelow(root, relative, [&](int parent, const std::string& name, const struct stat& st) -> Result<> {
        if (S_ISDIR(st.st_mode)) return Fail("not removed: " + path + " is a folder");
        if (S_ISLNK(st.st_mode)) {
            qCWarning(lcPlatform) << "not followed:" << path.c_str() << "is a link";
            return Fail("not followed: " + path + " is a link");
        }
        if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) ClearReadOnly(parent, name.c_str());
        if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return FailErrno("remove " + path);
        return {};
    });
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    // lstat looks at the path itself, not at a link's target.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

Result<> DeleteFolderTree(const std::string& path) {
    // Refuses "" and paths made only of slashes, such as "/" or "//".
    if (path.empty() || path.find_first_not_of('/') == std::string::npos)
        return Fail("not removed: \"" + path + "\" is no folder to remove");
    struct stat st {};
    // Unlike DeleteFileEntry, a missing path is an error here.
    if (::lstat(path.c_str(), &st) != 0) return FailErrno("stat " + path);
    if (S_ISLNK(st.st_mode)) {
        // The link alone is removed; its target is untouched.
        if (::unlink(path.c_str()) != 0) return FailErrno("remove the link " + path);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) return Fail("not removed: " + path + " is no folder");
    // O_NOFOLLOW refuses the open if the path became a link after lstat. A failed open leaves
    // `entries` a success, and rmdir then reports the state.
    const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    Result<> entries = dir >= 0 ? DeleteEntries(dir, path) : Result<>();
    if (dir >= 0) ::close(dir);
    if (::rmdir(path.c_str()) != 0 && entries) return FailErrno("remove " + path);
    return entries;
}

Result<> DeleteFileEntry(const std::string& path) {
    if (path.empty()) return Fail("not removed: no path given");
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Nothing at the path counts as done.
        if (errno == ENOENT) return {};
        return FailErrno("stat " + path);
    }
    if (S_ISDIR(st.st_mode)) return Fail("not removed: " + path + " is a folder");
    // With AT_FDCWD, ClearReadOnly opens the path relative to the working folder; O_NOFOLLOW
    // applies only to its last component.
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) ClearReadOnly(AT_FDCWD, path.c_str());
    // Links, sockets and other non-folders are unlinked themselves.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FailErrno("remove " + path);
    return {};
}

} // namespace platform
