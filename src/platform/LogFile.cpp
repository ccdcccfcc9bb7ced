#include "platform/LogFile.h"

#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW;

void MakeFolders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    }
}

// One write: a line split over several writes could be interleaved with another
// process's. A short write (the disk filled up) is not continued.
bool WriteOnce(int fd, const char* data, std::size_t size) {
    ssize_t n;
    while ((n = ::write(fd, data, size)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(size);
}

} // namespace

LogFile::LogFile(std::string folder, std::string name, LogLimits limits)
    : m_folder(std::move(folder)), m_path(m_folder + "/" + name), m_limits(limits) {
    if (m_limits.files < 1) m_limits.files = 1;
}

std::string LogFile::OlderPath(int n) const {
    return n == 0 ? m_path : m_path + "." + std::to_string(n);
}

int LogFile::OpenForAppend() {
    int fd = ::open(m_path.c_str(), kOpenFlags, 0600);
    if (fd < 0 && errno == ENOENT) {
        MakeFolders(m_folder);
        fd = ::open(m_path.c_str(), kOpenFlags, 0600);
    }
    return fd;
}

void LogFile::RotateIfFull(std::size_t incoming) {
    FileLock lock(m_path);
    if (!lock.Held()) return;
    // Another process may have rotated while this one waited for the lock.
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0 || st.st_size == 0 ||
        static_cast<std::size_t>(st.st_size) + incoming <= m_limits.maxFileBytes)
        return;
    if (m_limits.files == 1) {
        ::unlink(m_path.c_str());
        return;
    }
    // "<name>.<files-1>", the oldest, is replaced by the one before it.
    for (int n = m_limits.files - 1; n >= 1; --n)
        ::rename(OlderPath(n - 1).c_str(), OlderPath(n).c_str());
}

bool LogFile::Append(std::string_view line) {
    if (m_path.empty() || line.empty()) return false;
    int fd = OpenForAppend();
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) + line.size() > m_limits.maxFileBytes) {
        ::close(fd);
        RotateIfFull(line.size());
        fd = OpenForAppend();
        if (fd < 0) return false;
    }
    const bool ok = WriteOnce(fd, line.data(), line.size());
    ::close(fd);
    return ok;
}

bool AppendLogLineRaw(const char* path, const char* line, std::size_t size) {
    if (!path || !*path) return false;
    const int fd = ::open(path, kOpenFlags, 0600);
    if (fd < 0) return false;
    const bool ok = WriteOnce(fd, line, size);
    ::close(fd);
    return ok;
}

} // namespace platform
