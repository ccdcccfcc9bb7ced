#include "platform/LocalListener.h"

#include "platform/Log.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// Connections taken per wake-up: a flood cannot hold the event loop.
constexpr int kAcceptsPerWake = 64;
// How long accept rests after an error that waiting may mend (no memory, no
// descriptor even with the spare given up).
constexpr int kPauseMs = 100;

int OpenSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

LocalListener::LocalListener(AcceptHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

LocalListener::~LocalListener() {
    Close();
}

Result<> LocalListener::Listen(const std::string& path) {
    Close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return Fail("listen on \"" + path + "\": the socket path is empty or too long");
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return FailErrno("socket for " + path);
    ::unlink(path.c_str());
    const char* step = nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        step = "bind";
    else if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0)
        step = "chmod";
    else if (::listen(fd, SOMAXCONN) != 0)
        step = "listen";
    if (step) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return FailErrno(std::string(step) + " " + path, err);
    }
    m_fd = fd;
    m_path = path;
    m_spare = OpenSpare();
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::AcceptPending);
    return {};
}

// Its messages are printf-style, not streamed: they come while the process may
// have no descriptor left, and a stream's runtime type checks (in the sanitizer
// build) need one.
void LocalListener::AcceptPending() {
    for (int i = 0; i < kAcceptsPerWake && m_fd >= 0; ++i) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (m_warned) qCInfo(lcListener, "descriptors are available again on %s", m_path.c_str());
            m_warned = false;
            if (!m_handler(fd)) ::close(fd);
            continue;
        }
        const int error = errno;
        switch (error) {
        case EAGAIN:
#if EAGAIN != EWOULDBLOCK
        case EWOULDBLOCK:
#endif
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that connection is gone; the next one may be fine
        case EMFILE:
        case ENFILE:
            if (!m_warned)
                qCWarning(
                    lcListener,
                    "no descriptor left for a connection to %s; connections are dropped until some are free",
                    m_path.c_str());
            m_warned = true;
            if (m_spare >= 0) {
                ::close(m_spare);
                const int taken = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (taken >= 0) {
                    ::close(taken);
                    ++m_dropped;
                }
                m_spare = OpenSpare();
                if (taken >= 0) continue;
            }
            Pause();
            return;
        default:
            qCWarning(lcListener, "accept on %s failed: %s", m_path.c_str(), std::strerror(error));
            Pause();
            return;
        }
    }
}

void LocalListener::Pause() {
    if (!m_notifier) return;
    m_notifier->setEnabled(false);
    QTimer::singleShot(kPauseMs, this, [this] {
        if (m_notifier) m_notifier->setEnabled(true);
        if (m_spare < 0) m_spare = OpenSpare();
    });
}

void LocalListener::Close() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    if (m_spare >= 0) ::close(m_spare);
    m_fd = -1;
    m_spare = -1;
}

} // namespace platform
