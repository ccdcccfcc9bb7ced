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
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Only opened without blocking so that a FIFO could not hold the open.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool OutputFile::Open(const std::string& path) {
    if (m_fd >= 0) Close();
    m_fd = OpenRegular(path.c_str(), 0);
    if (m_fd < 0 && errno == ELOOP) {
        // A symbolic link stands at the path: remove the link itself and create the
        // file in its place, exclusively, so that a link put back in between is
        // never followed either.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) == 0)
            m_fd = OpenRegular(path.c_str(), O_EXCL);
    }
    return m_fd >= 0;
}

bool OutputFile::Write(const char* data, std::size_t size) {
    if (m_fd < 0) return false;
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::Close() {
    if (m_fd < 0) return false;
    int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0;
}

} // namespace platform
