#include "platform/OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int OpenRegular(const char* path, int extra) {
    int fd = ::open(path, kFlags | extra, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = errno;
        ::close(fd);
        errno = st.st_mode != 0 && !S_ISREG(st.st_mode) ? EINVAL : err;
        return -1;
    }
    // Only opened without blocking so that a FIFO could not hold the open.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}
} // namespace

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

Result<> OutputFile::Open(const std::string& path) {
    if (m_fd >= 0) (void)Close();
    m_path = path;
    m_fd = OpenRegular(path.c_str(), 0);
    if (m_fd < 0 && errno == ELOOP) {
        // A symbolic link stands at the path: remove the link itself and create the
        // file in its place, exclusively, so that a link put back in between is
        // never followed either.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) == 0)
            m_fd = OpenRegular(path.c_str(), O_EXCL);
    }
    if (m_fd < 0) return FailErrno("open " + path);
    return {};
}

Result<> OutputFile::Write(const char* data, std::size_t size) {
    if (m_fd < 0) return FailErrno("write " + m_path, EBADF);
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FailErrno("write " + m_path, n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Result<> OutputFile::Close() {
    if (m_fd < 0) return FailErrno("close " + m_path, EBADF);
    int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0) return FailErrno("close " + m_path);
    return {};
}

} // namespace platform
