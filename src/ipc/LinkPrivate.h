#pragma once
// What the link's sources share and its users never see.
#include "ipc/Log.h"
#include "ipc/Message.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ipc {

class Endpoint;

// The endpoint folder, created when missing, once it is known to be a real
// folder of this user that nobody else may enter; nullopt otherwise.
std::optional<std::string> PrivateEndpointFolder();
// The socket path of a window in the private folder; nullopt when there is none.
std::optional<std::string> SocketPath(WindowId w);
// True when a process listens on the socket: connecting succeeds even while its
// thread is busy, and fails at once when the process is gone.
bool SomeoneListens(const std::string& path);

// Endpoints of this process, so that a send to a window of the calling thread
// calls its handler directly instead of waiting for itself.
void RegisterEndpoint(WindowId id, Endpoint* endpoint);
void UnregisterEndpoint(WindowId id, Endpoint* endpoint);
Endpoint* EndpointOfThisThread(WindowId id);
std::int64_t DispatchDirect(Endpoint& endpoint, const Message& m);

} // namespace ipc
