#include "ipc/Endpoint.h"
#include "ipc/Frame.h"
#include "ipc/LinkPrivate.h"
#include "platform/FileLock.h"
#include "platform/PeerProcess.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <deque>
#include <map>
#include <mutex>

namespace ipc {
namespace {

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
    QLocalServer* server = nullptr;
    struct Pending {
        QPointer<QLocalSocket> from;
        Frame frame;
    };
    std::deque<Pending> queue;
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
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        qCWarning(lcIpc) << "endpoint of window" << id << "cannot listen:" << server->errorString();
        delete server;
        return;
    }
    d->server = server;
    connect(server, &QLocalServer::newConnection, this, &Endpoint::OnNewConnection);
    RegisterEndpoint(id, this);
    qCDebug(lcIpc) << "endpoint of window" << id << "listens on" << name;
}

Endpoint::~Endpoint() {
    UnregisterEndpoint(d->id, this);
    if (d->server) d->server->close(); // removes the socket file
}

bool Endpoint::IsListening() const {
    return d->server != nullptr;
}

WindowId Endpoint::Id() const {
    return d->id;
}

void Endpoint::OnNewConnection() {
    while (QLocalSocket* socket = d->server->nextPendingConnection()) {
        qCDebug(lcIpc) << "endpoint of window" << d->id << "accepts a connection";
        auto buffer = std::make_shared<std::string>();
        const std::int64_t peer = platform::PeerProcessId(socket->socketDescriptor());
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, peer] {
            QByteArray chunk = socket->readAll();
            buffer->append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
            std::size_t at = 0;
            bool queued = false;
            for (;;) {
                DecodeResult r = DecodeFrame(std::string_view(*buffer).substr(at));
                if (r.error == DecodeError::Truncated) break;
                bool answer = r.error == DecodeError::None && r.frame.kind == FrameKind::Answer;
                if (r.error != DecodeError::None || answer) { // nobody asked this endpoint a question
                    qCWarning(lcIpc) << "endpoint of window" << d->id << "closes a connection:"
                                     << (answer ? "an answer without a question" : DecodeErrorText(r.error));
                    buffer->clear();
                    socket->abort();
                    return;
                }
                r.frame.message.senderPid = peer;
                d->queue.push_back({socket, std::move(r.frame)});
                at += r.consumed;
                queued = true;
            }
            buffer->erase(0, at);
            if (queued && !d->drainScheduled) {
                d->drainScheduled = true;
                QMetaObject::invokeMethod(this, &Endpoint::Drain, Qt::QueuedConnection);
            }
        });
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

void Endpoint::Drain() {
    d->drainScheduled = false;
    if (d->draining) return; // a handler further up the stack runs a nested loop; the outer drain goes on
    d->draining = true;
    QPointer<Endpoint> self(this);
    while (!d->queue.empty()) {
        State::Pending p = std::move(d->queue.front());
        d->queue.pop_front();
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
