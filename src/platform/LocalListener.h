#pragma once
// A listening local (Unix domain) socket that keeps listening whatever accept
// meets. QLocalServer stops for good and removes its socket file after a single
// failed accept (a process out of descriptors, say), which would leave a window
// unreachable for the rest of its life; this one drops the connection it cannot
// take and goes on.
#include "platform/Result.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class QSocketNotifier;

namespace platform {

class LocalListener : public QObject {
    Q_OBJECT
public:
    // Receives each accepted connection's descriptor (non-blocking, close-on-exec);
    // true when it took the descriptor over, false to have it closed at once.
    using AcceptHandler = std::function<bool(std::intptr_t descriptor)>;

    LocalListener(AcceptHandler handler, QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~LocalListener() override;

    // Binds a new socket file at path (a file of that name is replaced), readable
    // and writable by its owner only, and listens on it.
    Result<> Listen(const std::string& path);
    bool IsListening() const { return m_fd >= 0; }
    // Connections dropped since listening began because no descriptor was left.
    std::uint64_t DroppedForLackOfDescriptors() const { return m_dropped; }

private:
    void AcceptPending();
    void Pause();
    void Close();

    AcceptHandler m_handler;
    std::string m_path;
    int m_fd = -1;
    // Held in reserve: when accept finds no descriptor left, this one is given up
    // for a moment to take the waiting connection and close it, so the queue
    // drains instead of waking the loop again and again.
    int m_spare = -1;
    std::uint64_t m_dropped = 0;
    bool m_warned = false;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
