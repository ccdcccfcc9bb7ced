#include "ipc/Endpoint.h"
#include "ipc/Frame.h"
#include "ipc/LinkPrivate.h"
#include "platform/FileLock.h"
#include "platform/LocalListener.h"
#include "platform/PeerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <map>
#include <mutex>

namespace ipc {
namespace {

// The connections one endpoint holds at once. A launcher's own peers need a few
// (a connection per thread of each of its processes); a process flooding the
// socket gets its further connections closed as they come.
constexpr std::size_t kMaxConnections = 64;
// A connection whose frame (its first one counted from the connection) is not
// complete after this long is dropped: a peer that sends a byte a second holds
// nothing for long.
constexpr qint64 kFrameDeadlineMs = 5000;
constexpr int kSweepMs = 1000;
// What waits to be handed over (while a handler runs a nested loop, say) is
// bounded, per connection and in all, by count and bytes. Beyond it the endpoint
// stops reading the connection until the queue has room again: the sender's
// writes wait in the kernel and its own bounded backlog.
constexpr std::size_t kMaxQueuedFrames = 64;
constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
constexpr std::size_t kMaxQueuedFramesInAll = 256;
constexpr std::size_t kMaxQueuedBytesInAll = 8 * 1024 * 1024;
// The bytes a connection's socket reads ahead of the endpoint: a frame and a bit.
constexpr qint64 kReadAhead = static_cast<qint64>(kMaxFrame + kFrameHeader) + 4096;

std::mutex g_registryMutex;
std::map<WindowId, Endpoint*> g_registry;

} // namespace

void RegisterEndpoint(WindowId id, Endpoint* endpoint) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry[id] = endpoint;
}

void UnregisterEndpoint(WindowId id, Endpoint* endpoint) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(id);
    if (it != g_registry.end() && it->second == endpoint) g_registry.erase(it);
}

Endpoint* EndpointOfThisThread(WindowId id) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(id);
    if (it == g_registry.end() || it->second->thread() != QThread::currentThread()) return nullptr;
    return it->second;
}

std::int64_t DispatchDirect(Endpoint& endpoint, const Message& m) {
    Message own = m;
    own.senderPid = QCoreApplication::applicationPid();
    return endpoint.Call(own);
}

struct Endpoint::State {
    WindowId id = 0;
    Handler handler;
    platform::LocalListener* listener = nullptr;
    struct Connection {
        std::string buffer;           // bytes of a frame not yet complete
        std::int64_t peer = 0;        // the process at the other end
        QElapsedTimer frameStarted;   // valid while a frame is under way
        std::size_t queuedFrames = 0; // of this connection, waiting to be handed over
        std::size_t queuedBytes = 0;
        bool paused = false; // not read until the queue has room
    };
    std::map<QLocalSocket*, Connection> connections;
    QTimer* sweep = nullptr;
    bool warnedFull = false;
    struct Pending {
        QPointer<QLocalSocket> from;
        Frame frame;
        std::size_t bytes = 0;
    };
    std::deque<Pending> queue;
    std::size_t queuedBytes = 0;
    bool warnedQueue = false;

    bool QueueFull(const Connection& c) const {
        return c.queuedFrames >= kMaxQueuedFrames || c.queuedBytes >= kMaxQueuedBytes ||
               queue.size() >= kMaxQueuedFramesInAll || queuedBytes >= kMaxQueuedBytesInAll;
    }
    bool draining = false;
    bool drainScheduled = false;
};

Endpoint::Endpoint(WindowId id, Handler handler, QObject* parent)
    : QObject(parent), d(std::make_unique<State>()) {
    d->id = id;
    d->handler = std::move(handler);
    auto path = SocketPath(id);
    if (!path) {
        if (id == 0) qCWarning(lcIpc) << "no endpoint for window 0";
        return;
    }
    QString name = QString::fromStdString(*path);
    // Checking for a live endpoint and replacing a stale socket is one step
    // between the launcher's processes: the lock is on the endpoint folder.
    platform::FileLock lock(*path);
    if (SomeoneListens(*path)) {
        qCWarning(lcIpc) << "window" << id << "already has a live endpoint; this one does not listen";
        return;
    }
    auto* listener =
        new platform::LocalListener([this](std::intptr_t fd) { return OnNewConnection(fd); }, this);
    if (auto listening = listener->Listen(*path); !listening) {
        qCWarning(lcIpc) << "endpoint of window" << id << "cannot listen:" << listening.error().what.c_str();
        delete listener;
        return;
    }
    d->listener = listener;
    d->sweep = new QTimer(this);
    d->sweep->setInterval(kSweepMs);
    connect(d->sweep, &QTimer::timeout, this, &Endpoint::DropStalled);
    RegisterEndpoint(id, this);
    qCDebug(lcIpc) << "endpoint of window" << id << "listens on" << name;
}

Endpoint::~Endpoint() {
    UnregisterEndpoint(d->id, this);
    delete d->listener; // removes the socket file
    d->listener = nullptr;
    // The sockets are children of this object; they go without telling anyone.
    for (auto& [socket, connection] : d->connections)
        socket->disconnect(this);
    d->connections.clear();
}

bool Endpoint::IsListening() const {
    return d->listener != nullptr;
}

std::size_t Endpoint::ConnectionCount() const {
    return d->connections.size();
}

std::size_t Endpoint::QueuedBytes() const {
    return d->queuedBytes;
}

WindowId Endpoint::Id() const {
    return d->id;
}

bool Endpoint::OnNewConnection(std::intptr_t fd) {
    if (d->connections.size() >= kMaxConnections) {
        if (!d->warnedFull)
            qCWarning(lcIpc) << "endpoint of window" << d->id << "holds" << d->connections.size()
                             << "connections; further ones are closed";
        d->warnedFull = true;
        return false;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        delete socket;
        return false;
    }
    d->warnedFull = false;
    socket->setReadBufferSize(kReadAhead);
    qCDebug(lcIpc) << "endpoint of window" << d->id << "accepts a connection";
    State::Connection& connection = d->connections[socket];
    connection.peer = platform::PeerProcessId(fd);
    connection.frameStarted.start(); // a peer connects to send: its first frame is under way
    if (!d->sweep->isActive()) d->sweep->start();
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        // What the peer sent before it went is still handed over, room or not:
        // it is at most what the socket read ahead.
        Read(socket, true);
        Forget(socket);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    return true;
}

void Endpoint::Forget(QLocalSocket* socket) {
    if (d->connections.erase(socket) == 0) return;
    socket->disconnect(this);
    socket->deleteLater();
    if (d->connections.empty()) d->sweep->stop();
}

void Endpoint::Read(QLocalSocket* socket, bool last) {
    auto it = d->connections.find(socket);
    if (it == d->connections.end()) return;
    State::Connection& connection = it->second;
    const auto full = [&] { return !last && d->QueueFull(connection); };
    if (full()) {
        if (!connection.paused && !d->warnedQueue)
            qCWarning(lcIpc) << "endpoint of window" << d->id << "has" << d->queue.size() << "messages ("
                             << d->queuedBytes << "bytes) waiting; it reads on once they are handed over";
        d->warnedQueue = true;
        connection.paused = true;
        connection.frameStarted.invalidate(); // the wait is ours, not the sender's
        return;
    }
    std::string& buffer = connection.buffer;
    QByteArray chunk = socket->readAll();
    buffer.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    std::size_t at = 0;
    bool queued = false;
    for (;;) {
        DecodeResult r = DecodeFrame(std::string_view(buffer).substr(at));
        if (r.error == DecodeError::Truncated) break;
        bool answer = r.error == DecodeError::None && r.frame.kind == FrameKind::Answer;
        if (r.error != DecodeError::None || answer) { // nobody asked this endpoint a question
            qCWarning(lcIpc) << "endpoint of window" << d->id << "closes a connection:"
                             << (answer ? "an answer without a question" : DecodeErrorText(r.error));
            Drop(socket);
            return;
        }
        r.frame.message.senderPid = connection.peer;
        d->queue.push_back({socket, std::move(r.frame), r.consumed});
        d->queuedBytes += r.consumed;
        ++connection.queuedFrames;
        connection.queuedBytes += r.consumed;
        at += r.consumed;
        queued = true;
        if (full()) break; // the rest stays in the buffer until there is room
    }
    buffer.erase(0, at);
    if (full() && !buffer.empty()) {
        connection.paused = true;
        connection.frameStarted.invalidate();
    } else if (buffer.empty())
        connection.frameStarted.invalidate();
    else if (at > 0 || !connection.frameStarted.isValid())
        connection.frameStarted.start(); // the next frame began with this read
    if (queued && !d->drainScheduled) {
        d->drainScheduled = true;
        QMetaObject::invokeMethod(this, &Endpoint::Drain, Qt::QueuedConnection);
    }
}

void Endpoint::Drop(QLocalSocket* socket) {
    // Frames of this connection already queued are still handed over; their
    // answers find the connection gone.
    Forget(socket);
    socket->abort();
}

void Endpoint::DropStalled() {
    std::vector<QLocalSocket*> stalled;
    for (auto& [socket, connection] : d->connections)
        if (connection.frameStarted.isValid() && connection.frameStarted.hasExpired(kFrameDeadlineMs))
            stalled.push_back(socket);
    for (QLocalSocket* socket : stalled) {
        qCWarning(lcIpc) << "endpoint of window" << d->id << "drops a connection whose frame stalled";
        Drop(socket);
    }
}

std::int64_t Endpoint::Call(const Message& m) {
    Handler handler = d->handler; // the handler may destroy this endpoint, and the original with it
    WindowId id = d->id;
    if (!handler) return 0;
    try {
        return handler(m);
    } catch (...) {
        qCWarning(lcIpc) << "handler of window" << id << "threw on message" << m.id;
        return 0;
    }
}

void Endpoint::Dequeued(QLocalSocket* from, std::size_t bytes) {
    d->queuedBytes -= bytes;
    if (auto it = d->connections.find(from); it != d->connections.end()) {
        --it->second.queuedFrames;
        it->second.queuedBytes -= bytes;
    }
    // Connections that waited for room are read again, from the event loop.
    for (auto& [socket, connection] : d->connections) {
        if (!connection.paused || d->QueueFull(connection)) continue;
        connection.paused = false;
        QMetaObject::invokeMethod(
            this,
            [this, s = QPointer<QLocalSocket>(socket)] {
                if (s) Read(s);
            },
            Qt::QueuedConnection);
    }
    if (d->queue.empty()) d->warnedQueue = false;
}

void Endpoint::Drain() {
    d->drainScheduled = false;
    if (d->draining) return; // a handler further up the stack runs a nested loop; the outer drain goes on
    d->draining = true;
    QPointer<Endpoint> self(this);
    while (!d->queue.empty()) {
        State::Pending p = std::move(d->queue.front());
        d->queue.pop_front();
        Dequeued(p.from, p.bytes);
        std::int64_t result = Call(p.frame.message);
        if (!self) return;
        if (p.frame.kind == FrameKind::Send && p.from && p.from->state() == QLocalSocket::ConnectedState) {
            Frame answer;
            answer.kind = FrameKind::Answer;
            answer.seq = p.frame.seq;
            answer.answer = result;
            auto bytes = EncodeFrame(answer);
            p.from->write(bytes->data(), static_cast<qint64>(bytes->size()));
            p.from->flush();
        }
    }
    d->draining = false;
}

} // namespace ipc
