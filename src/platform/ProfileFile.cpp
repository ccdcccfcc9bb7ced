#include "platform/ProfileFile.h"
#include "platform/FolderFile.h"

#include "platform/FileLock.h"
#include "platform/Log.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

enum class ReadResult { Read, Missing, Failed, Damaged };

// Opens only regular files, without blocking: a FIFO or a device at the path
// would otherwise stop the caller (who may hold the folder lock) for good. A file
// larger than kMaxProfileFileBytes is not read at all (Damaged).
ReadResult ReadText(const std::string& path, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool damaged = ok && static_cast<std::uint64_t>(st.st_size) > kMaxProfileFileBytes;
    if (ok && !damaged) {
        int flags = ::fcntl(fd, F_GETFL);
        ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    char buf[8192];
    while (ok && !damaged) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        damaged = text.size() > kMaxProfileFileBytes; // grew while being read
    }
    ::close(fd);
    if (!ok) return ReadResult::Failed;
    if (damaged) {
        text.clear();
        return ReadResult::Damaged;
    }
    return ReadResult::Read;
}

// Moves a damaged file aside, to "<file>.damaged" or the first free
// "<file>.damaged.N", never over an existing file. Called with the folder lock
// held, before a write replaces the file.
Result<> KeepDamagedAside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        std::string aside = path + ".damaged" + (n ? "." + std::to_string(n) : std::string());
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            qCWarning(lcPlatform) << "a damaged" << path.c_str() << "was kept aside as" << aside.c_str();
            return {};
        }
        if (errno == EEXIST) continue;
        // A file system without RENAME_NOREPLACE: a second name made exclusively.
        if (errno == EINVAL && ::link(path.c_str(), aside.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) return FailErrno("keep the damaged " + path + " aside: unlink");
            return {};
        }
        if (errno == EEXIST) continue;
        return FailErrno("keep the damaged " + path + " aside as " + aside);
    }
    return Fail("keep the damaged " + path + " aside: every name is taken");
}

// Temporary files of a write are named "<file>.tmp.<pid>.<random>" beside the
// file (older writers used "<file>.tmp.<pid>"). Returns the writer's pid when
// name is one of them for the file named base.
std::optional<long> TempWriterOf(std::string_view name, std::string_view base) {
    std::string prefix = std::string(base) + ".tmp.";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    auto dot = rest.find('.');
    std::string_view pid = rest.substr(0, dot);
    if (pid.empty() || pid.size() > 9) return std::nullopt;
    for (char c : pid)
        if (c < '0' || c > '9') return std::nullopt;
    if (dot != std::string_view::npos) {
        std::string_view tag = rest.substr(dot + 1);
        if (tag.empty()) return std::nullopt;
        for (char c : tag)
            if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return std::stol(std::string(pid));
}

// Removes what writers killed in the middle of a write left behind. Called with
// the folder lock held, so no live writer of this folder has a temporary file in
// progress; a file is still kept while its writer lives, unless it is old (a
// writer in another pid namespace, or a reused pid).
void RemoveDeadWritersFiles(const std::string& folder, const std::string& base) {
    constexpr std::time_t kOld = 3600;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        auto pid = TempWriterOf(e->d_name, base);
        if (!pid) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        bool writerGone = ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
        bool old = now - st.st_mtime > kOld;
        if (writerGone || old) ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

std::string RandomTag() {
    static const char* chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[10];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    std::string tag;
    for (unsigned char b : bytes)
        tag += chars[b % 62];
    return tag;
}

// Writes the lines to a temporary file beside the target and renames it over the
// target. The temporary file is created exclusively and never through a link, so
// nothing placed in the folder beforehand can redirect the write. Called with the
// folder lock held.
Result<> ReplaceFile(const std::string& path, const std::string& text) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    RemoveDeadWritersFiles(folder, base);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = path + ".tmp." + std::to_string(::getpid()) + "." + RandomTag();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0 && errno != EEXIST) return FailErrno("create " + tmp);
    }
    if (fd < 0) return FailErrno("create a temporary file beside " + path);
    const char* p = text.data();
    std::size_t left = text.size();
    const char* failed = nullptr; // the step that failed
    int err = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = "write";
            err = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (!failed && ::fsync(fd) != 0) failed = "fsync", err = errno;
    if (::close(fd) != 0 && !failed) failed = "close", err = errno;
    if (failed) {
        ::unlink(tmp.c_str());
        return FailErrno(std::string(failed) + " " + tmp, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return FailErrno("rename " + tmp + " to " + path, err);
    }
    (void)SyncFolder(folder); // the rename itself; it is in place whether or not this succeeds
    return {};
}

} // namespace

ProfileText ProfileFile::Read() const {
    std::string text;
    if (ReadText(m_path, text) != ReadResult::Read) return {};
    return ProfileText(text);
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    return Read().Find(section, key);
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t bufferChars) const {
    return Read().GetString(section, key, def, bufferChars);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
    return Read().GetInt(section, key, def);
}

Result<> ProfileFile::Edit(const std::function<bool(ProfileText&)>& edit) {
    FileLock lock(m_path);
    if (!lock.Held()) return Fail("cannot lock the folder of " + m_path);
    std::string stored;
    // A missing file is an empty one, and so is a damaged one; a file that cannot
    // be read is left as it is.
    const ReadResult read = ReadText(m_path, stored);
    if (read == ReadResult::Failed) return Fail("cannot read " + m_path + " (not a readable regular file)");
    ProfileText text(stored);
    if (!edit(text) || !text.Changed()) return {};
    // Never a file that the next read would take as damaged.
    const std::string next = text.Text();
    if (next.size() > kMaxProfileFileBytes)
        return Fail("not written: " + m_path + " would grow beyond " + std::to_string(kMaxProfileFileBytes) +
                    " bytes");
    // The damaged file is kept under another name before anything replaces it.
    if (read == ReadResult::Damaged)
        if (auto kept = KeepDamagedAside(m_path); !kept) return kept;
    return ReplaceFile(m_path, next);
}

Result<> ProfileFile::Update(
    std::string_view section, std::string_view key,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change) {
    return Edit([&](ProfileText& text) {
        auto next = change(text.Find(section, key));
        if (next) text.Set(section, key, *next);
        return next.has_value();
    });
}

Result<> ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string v(value);
    return Update(section, key, [&](const std::optional<std::string>&) { return v; });
}

Result<> ProfileFile::DeleteKey(std::string_view section, std::string_view key) {
    return Edit([&](ProfileText& text) { return text.Remove(section, key); });
}

} // namespace platform
