/*
 * Writes a file whole through a temporary file beside the target: Write adds bytes to it, and
 * Commit flushes, closes and renames it over the target. The destructor removes a temporary file
 * that was never committed. The first failure is kept in m_failed, and every later Write or Commit
 * returns it without doing anything. CopyFileReplacing feeds one file through a FileReplacer,
 * while AppendToFile writes in place and can leave part of its bytes.
 */
#include "platform/FileReplacer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// mkostemp replaces the six Xs of "<path>.XXXXXX" in place, so the temporary file sits in the
// target's folder and the final rename stays on one filesystem.
FileReplacer::FileReplacer(std::string path, unsigned mode) : m_path(std::move(path)) {
    m_temp = m_path + ".XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        m_failed = FailErrno("create a temporary file beside " + m_path).error();
    else
        ::fchmod(m_fd, static_cast<mode_t>(mode));
}

// An open descriptor means Commit never ran, because Commit sets m_fd to -1 whether it succeeds or
// fails.
FileReplacer::~FileReplacer() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

Result<> FileReplacer::Write(const void* data, std::size_t size) {
    if (m_failed) return std::unexpected(*m_failed);
    if (m_fd < 0) return Fail("write " + m_path + ": already committed");
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported in its place.
            m_failed = FailErrno("write " + m_temp, n < 0 ? errno : EIO).error();
            return std::unexpected(*m_failed);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Result<> FileReplacer::Commit() {
    if (m_failed) return std::unexpected(*m_failed);
    if (m_fd < 0) return Fail("commit " + m_path + ": already committed");
    const char* failed = nullptr;
    int err = 0;
    // fsync comes before rename, so a crash leaves either the old target or the whole new file.
    // Each later step runs only while failed is null, so the first error is the one kept.
    if (::fsync(m_fd) != 0) failed = "fsync", err = errno;
    if (::close(m_fd) != 0 && !failed) failed = "close", err = errno;
    m_fd = -1;
    if (!failed && ::rename(m_temp.c_str(), m_path.c_str()) != 0) failed = "rename to the target", err = errno;
    if (!failed) return {};
    ::unlink(m_temp.c_str());
    m_failed = FailErrno(std::string(failed) + " " + m_temp, err).error();
    return std::unexpected(*m_failed);
}

Result<> CopyFileReplacing(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailErrno("open " + from);
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int err = errno;
        ::close(in);
        return FailErrno("stat " + from, err);
    }
    // The mask keeps only the permission bits, so mode 0100755 becomes 0755. A failure to create
    // the temporary file shows up at the first Write or at Commit.
    FileReplacer out(to, st.st_mode & 07777);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            return FailErrno("read " + from, err);
        }
        if (n == 0) break;
        if (auto written = out.Write(buf, static_cast<std::size_t>(n)); !written) {
            ::close(in);
            return written;
        }
    }
    ::close(in);
    return out.Commit();
}

// Opening for writing a file that some process is executing fails with ETXTBSY. A successful open,
// a missing file or a refused permission all give false.
bool IsProgramRunning(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ETXTBSY;
}

Result<std::size_t> AppendToFile(const std::string& path, const void* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return FailErrno("open " + path);
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    int err = 0;
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only a write that stored nothing is an error. For example, if 60 of 100 bytes land before
    // the disk fills, the result is 60.
    if (done < size && done == 0) return FailErrno("append to " + path, err);
    return done;
}

} // namespace platform
