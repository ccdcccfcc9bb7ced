#pragma once
#include <string>

namespace platform {

// An exclusive advisory lock (flock) on a lock file, taken without waiting and
// held for the lifetime of the object; the kernel drops it when the process ends,
// however it ends.
class SlotLock {
public:
    // Creates the file if needed; Held() is false when another process holds it.
    explicit SlotLock(const std::string& lockFile);
    ~SlotLock();
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
