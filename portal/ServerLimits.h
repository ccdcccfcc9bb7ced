#pragma once
// How many connections the portal serves at once, how long it keeps an idle one,
// and how large a request body it takes.
#include <httplib.h>

#include <cstddef>
#include <ctime>

struct ServerLimits {
    // Three game tabs and the login pages, each web engine keeping up to six
    // connections per host, need some 20 threads; the rest is headroom.
    static constexpr std::size_t kThreads = 64;
    // Seconds an idle keep-alive connection (or one that never sends a request)
    // holds its thread.
    static constexpr std::time_t kKeepAliveSeconds = 2;
    static constexpr std::size_t kKeepAliveRequests = 20;
    // Larger bodies are answered with 413.
    static constexpr std::size_t kMaxBody = 64 * 1024;
};

void ApplyServerLimits(httplib::Server& server);
