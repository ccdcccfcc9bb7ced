#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileLock::FileLock(const std::string& filePath) {
    auto slash = filePath.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : filePath.substr(0, slash));
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FileLock::FileLock(const std::string& lockFile, LockWait wait) {
    const int how = wait == LockWait::Wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    // The file may be removed by its last holder between our open and our lock:
    // then the lock sits on a file nobody else will find, and we start again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return;
        int rc;
        while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            ::close(fd);
            return;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = fd;
            m_removeOnRelease = lockFile;
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock() {
    // Removed while still locked, so that nobody takes a lock on it afterwards.
    if (m_fd >= 0 && !m_removeOnRelease.empty()) ::unlink(m_removeOnRelease.c_str());
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

} // namespace platform
