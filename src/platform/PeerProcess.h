#pragma once
// Which process is at the other end of a local (Unix domain) socket.
#include <cstdint>

namespace platform {

// The process id of the peer of a connected local socket, as the kernel recorded it
// when the connection was made; 0 when the descriptor is not such a socket.
std::int64_t PeerProcessId(std::intptr_t socketDescriptor);

} // namespace platform
