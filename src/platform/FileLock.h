#pragma once
#include <string>

namespace platform {

// Whether taking a lock waits for its holder to let go.
enum class LockWait { Wait, Try };

// Exclusive advisory lock (flock), held for the lifetime of the object.
class FileLock {
public:
    // On the folder that holds a file. Locking the folder rather than the file
    // survives the file being replaced by rename, and leaves no lock file behind.
    explicit FileLock(const std::string& filePath);
    // On the lock file itself, created (mode 0600, never through a symbolic link)
    // when missing. With LockWait::Try it is not held while another holds it.
    // The holder removes the file as it lets go, so none is left behind; whoever
    // waited on the removed file meanwhile takes the lock on a new one.
    FileLock(const std::string& lockFile, LockWait wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_removeOnRelease;
};

} // namespace platform
