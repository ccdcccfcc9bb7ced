/*
 * Reads the peer pid of a local socket from its SO_PEERCRED credentials.
 */
#include "platform/PeerProcess.h"

#include <sys/socket.h>

namespace platform {

std::int64_t PeerProcessId(std::intptr_t socketDescriptor) {
    if (socketDescriptor < 0) return 0;
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return 0;
    // A pid of zero or less is reported as 0, like every failure.
    return cred.pid > 0 ? cred.pid : 0;
}

} // namespace platform
