#include "ipc/Link.h"
#include "ipc/Frame.h"
#include "ipc/LinkPrivate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <map>
#include <memory>

namespace ipc {
namespace {

// Posts that may wait in one connection's write buffer for a target that does not read.
constexpr qint64 kMaxBacklog = 1024 * 1024;
constexpr int kConnectWaitMs = 1000;

// One thread's connections, one per target window, kept open between messages.
class Connections {
public:
    struct Link {
        std::unique_ptr<QLocalSocket> socket;
        std::string inbox; // bytes of answers not yet read
    };

    // The open connection to the window, connecting when there is none or it broke.
    Link* Open(WindowId to) {
        auto it = m_links.find(to);
        if (it != m_links.end() && it->second.socket->state() == QLocalSocket::ConnectedState)
            return &it->second;
        if (it != m_links.end()) m_links.erase(it);
        auto path = SocketPath(to);
        if (!path) return nullptr;
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(QString::fromStdString(*path));
        if (socket->state() == QLocalSocket::ConnectingState) socket->waitForConnected(kConnectWaitMs);
        if (socket->state() != QLocalSocket::ConnectedState) return nullptr;
        qCDebug(lcIpc) << "connected to window" << to;
        return &(m_links[to] = Link{std::move(socket), {}});
    }
    void Drop(WindowId to) { m_links.erase(to); }
    std::uint32_t NextSeq() { return ++m_seq; }

private:
    std::map<WindowId, Link> m_links;
    std::uint32_t m_seq = 0;
};

thread_local Connections* t_connections = nullptr;

// The connections of the calling thread; they are closed while the thread's event
// loop still exists: at the end of a QThread, or when the application object goes.
Connections& ThreadConnections() {
    if (t_connections) return *t_connections;
    t_connections = new Connections;
    QThread* thread = QThread::currentThread();
    QCoreApplication* app = QCoreApplication::instance();
    if (app && thread == app->thread()) {
        qAddPostRoutine([] {
            delete t_connections;
            t_connections = nullptr;
        });
    } else {
        QObject::connect(thread, &QThread::finished, [] { // runs in the finishing thread itself
            delete t_connections;
            t_connections = nullptr;
        });
    }
    return *t_connections;
}

bool Write(QLocalSocket& socket, const std::string& bytes) {
    if (socket.bytesToWrite() > kMaxBacklog) return false;
    if (socket.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return false;
    socket.flush();
    return socket.state() == QLocalSocket::ConnectedState;
}

// Writes a frame on the window's connection; a connection found broken is
// replaced once, so a target that restarted gets the message.
Connections::Link* Deliver(Connections& connections, WindowId to, const std::string& bytes) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Connections::Link* link = connections.Open(to);
        if (!link) return nullptr;
        if (Write(*link->socket, bytes)) return link;
        bool backlog = link->socket->state() == QLocalSocket::ConnectedState;
        if (backlog) {
            qCWarning(lcIpc) << "window" << to << "does not read its messages; one is dropped";
            return nullptr;
        }
        connections.Drop(to);
    }
    return nullptr;
}

std::optional<std::string> Encode(FrameKind kind, std::uint32_t seq, const Message& m) {
    Frame frame;
    frame.kind = kind;
    frame.seq = seq;
    frame.message = m;
    auto bytes = EncodeFrame(frame);
    if (!bytes) qCWarning(lcIpc) << "message" << m.id << "cannot be framed (text not UTF-8 or too long)";
    return bytes;
}

} // namespace

bool PostMessage(WindowId to, const Message& m) {
    auto bytes = Encode(FrameKind::Post, 0, m);
    if (!bytes || to == 0) return false;
    return Deliver(ThreadConnections(), to, *bytes) != nullptr;
}

std::int64_t SendMessage(WindowId to, const Message& m, int timeoutMs) {
    if (to == 0) return 0;
    if (Endpoint* local = EndpointOfThisThread(to)) return DispatchDirect(*local, m);
    Connections& connections = ThreadConnections();
    std::uint32_t seq = connections.NextSeq();
    auto bytes = Encode(FrameKind::Send, seq, m);
    if (!bytes) return 0;
    Connections::Link* link = Deliver(connections, to, *bytes);
    if (!link) return 0;
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    QLocalSocket& socket = *link->socket;
    for (;;) {
        QByteArray chunk = socket.readAll();
        link->inbox.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        std::size_t at = 0;
        for (;;) {
            DecodeResult r = DecodeFrame(std::string_view(link->inbox).substr(at));
            if (r.error == DecodeError::Truncated) break;
            if (r.error != DecodeError::None || r.frame.kind != FrameKind::Answer) {
                qCWarning(lcIpc) << "window" << to
                                 << "answered with a bad frame:" << DecodeErrorText(r.error);
                connections.Drop(to);
                return 0;
            }
            at += r.consumed;
            if (r.frame.seq == seq) {
                link->inbox.erase(0, at);
                return r.frame.answer;
            }
            // the late answer of a send that timed out before: nobody waits for it
        }
        link->inbox.erase(0, at);
        if (socket.state() != QLocalSocket::ConnectedState) {
            connections.Drop(to);
            return 0;
        }
        if (deadline.hasExpired()) break;
        if (!socket.waitForReadyRead(deadline.isForever() ? -1
                                                          : static_cast<int>(deadline.remainingTime()))) {
            if (socket.state() != QLocalSocket::ConnectedState) {
                connections.Drop(to); // the window went away while it handled the message
                return 0;
            }
            if (deadline.hasExpired()) break;
        }
    }
    qCDebug(lcIpc) << "window" << to << "did not answer message" << m.id << "within" << timeoutMs << "ms";
    return 0;
}

bool SomeoneListens(const std::string& path) {
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(path));
    if (probe.state() == QLocalSocket::ConnectingState) probe.waitForConnected(kConnectWaitMs);
    bool live = probe.state() == QLocalSocket::ConnectedState;
    probe.abort();
    return live;
}

bool EndpointListens(WindowId w) {
    auto path = SocketPath(w);
    return path && SomeoneListens(*path);
}

} // namespace ipc
