#pragma once
// Counts, through inotify, how often one file of a folder is opened and how
// often it is replaced (a file renamed onto its name) from construction until
// Take() is called, by any process.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class FileAccessCount {
public:
    FileAccessCount(const std::string& folder, std::string name) : m_name(std::move(name)) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too: inotify merges an event into an identical one
        // still unread just before it, and a close lies between two opens.
        if (m_fd >= 0) ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO);
    }
    ~FileAccessCount() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileAccessCount(const FileAccessCount&) = delete;
    FileAccessCount& operator=(const FileAccessCount&) = delete;

    bool Watching() const { return m_fd >= 0; }
    struct Counts {
        int opens = 0;
        int replaces = 0;
    };
    // The events so far (the queue holds thousands; the counts stay exact while
    // it does not overflow).
    Counts Take() {
        alignas(inotify_event) char buf[64 * 1024];
        for (;;) {
            ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->mask & IN_Q_OVERFLOW) m_counts.opens = m_counts.replaces = -1000000;
                if (e->len && m_name == e->name) {
                    if (e->mask & IN_OPEN) ++m_counts.opens;
                    if (e->mask & IN_MOVED_TO) ++m_counts.replaces;
                }
                p += sizeof(inotify_event) + e->len;
            }
        }
        return m_counts;
    }

private:
    std::string m_name;
    int m_fd = -1;
    Counts m_counts;
};
