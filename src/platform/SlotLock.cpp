/*
 * Takes the lock in the constructor and keeps the descriptor until destruction, whose close
 * releases it.
 */
#include "platform/SlotLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SlotLock::SlotLock(const std::string& lockFile) {
    // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO from stalling the open; the fstat
    // check then admits only a regular file.
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_fd < 0) return;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

SlotLock::~SlotLock() {
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace platform
