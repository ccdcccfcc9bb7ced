#pragma once
// The receiving end of the link: one endpoint per window, named by the window's id.
#include "ipc/Message.h"

#include <QObject>

class QLocalSocket;

#include <cstdint>
#include <functional>
#include <memory>

namespace ipc {

// A window's endpoint: created with the window's id, it receives posts and sends on the thread that owns it
// (the UI thread) and answers sends with the handler's result. A stale socket file of a dead process is
// replaced; a live endpoint of the same id is not stolen (IsListening() false then). The destructor removes
// the socket.
//
// Messages are handed to the handler one at a time, in the order they arrived, from the event loop. A handler
// may run a nested event loop (a message box); what arrives meanwhile waits and is handed over after it
// returns. A handler may destroy its endpoint. A connection that sends a malformed or oversized frame is
// closed; the others go on. So is one whose frame stays incomplete for 5 s (its first frame counted from the
// connection), and one beyond the 64 an endpoint holds at once. What waits to be handed over is bounded
// (64 frames or 1 MiB per connection, 256 frames or 8 MiB in all); beyond that a connection is not read
// until there is room again, so its sender waits and nothing grows. An endpoint that runs out of descriptors
// closes the connections it cannot take and keeps listening.
class Endpoint : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<std::int64_t(const Message&)>;
    Endpoint(WindowId id, Handler handler, QObject* parent = nullptr);
    ~Endpoint() override;
    bool IsListening() const;
    WindowId Id() const;
    // The connections held now.
    std::size_t ConnectionCount() const;
    // The bytes of the frames waiting to be handed over.
    std::size_t QueuedBytes() const;

private:
    friend std::int64_t DispatchDirect(Endpoint&, const Message&);
    struct State;
    bool OnNewConnection(std::intptr_t descriptor);
    // Reads what the connection sent and queues its frames while there is room;
    // `last` (the peer went) queues all that is left.
    void Read(QLocalSocket* socket, bool last = false);
    void Forget(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);
    void DropStalled();
    void Drain();
    void Dequeued(QLocalSocket* from, std::size_t bytes);
    std::int64_t Call(const Message& m);
    std::unique_ptr<State> d;
};

} // namespace ipc
