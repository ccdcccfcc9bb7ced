#include "platform/FileReplacer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReplacer::FileReplacer(std::string path, unsigned mode) : m_path(std::move(path)) {
    m_temp = m_path + ".XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd >= 0) ::fchmod(m_fd, static_cast<mode_t>(mode));
}

FileReplacer::~FileReplacer() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

bool FileReplacer::Write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (m_fd >= 0 && m_ok && size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_ok = false;
            break;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return Ok();
}

bool FileReplacer::Commit() {
    if (!Ok()) return false;
    bool ok = ::fsync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok) ok = ::rename(m_temp.c_str(), m_path.c_str()) == 0;
    if (!ok) ::unlink(m_temp.c_str());
    return ok;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0;
    FileReplacer out(to, ok ? (st.st_mode & 07777) : 0600);
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = out.Write(buf, static_cast<std::size_t>(n));
    }
    ::close(in);
    return ok && out.Commit();
}

bool IsProgramRunning(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ETXTBSY;
}

int AppendToFile(const std::string& path, const void* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    int saved = errno;
    ::close(fd);
    if (done < size && done == 0) {
        errno = saved;
        return -1;
    }
    return static_cast<int>(done);
}

} // namespace platform
