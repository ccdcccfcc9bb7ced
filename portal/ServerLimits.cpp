#include "ServerLimits.h"

void ApplyServerLimits(httplib::Server& server) {
    // Debian builds cpp-httplib as a shared library, so the pool size that
    // CPPHTTPLIB_THREAD_POOL_COUNT would give is fixed inside it (8 threads here);
    // a task queue of our own is the only way to size the pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(ServerLimits::kThreads); };
    server.set_keep_alive_timeout(ServerLimits::kKeepAliveSeconds);
    server.set_keep_alive_max_count(ServerLimits::kKeepAliveRequests);
    server.set_payload_max_length(ServerLimits::kMaxBody);
}
