#pragma once
// Plain HTTP GET in the launcher's one request form: agent "ZEZ", the two fixed
// headers, HTTP/1.1, nothing cached, the proxy taken from the environment.
#include "platform/Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpTarget {
    std::string host;
    std::uint16_t port = 80;
    std::string object; // the request target without its leading "/" (query included)
};

struct HttpResponseHead {
    int status = 0;
    // Missing, not a number, or given twice with different values: nullopt.
    std::optional<std::uint64_t> contentLength;
    std::string location;
};

struct HttpHandlers {
    // The final response's status and headers; false stops the transfer.
    std::function<bool(const HttpResponseHead&)> onHead;
    // One piece of the body; false stops the transfer.
    std::function<bool(const char*, std::size_t)> onBody;
};

// How a GET that got its response's head ended.
enum class HttpEnd {
    Completed, // the whole response was read
    Stopped,   // a handler stopped it, or there were none to read it
};

// The exact header block of every request, the blank before the first line end included.
inline constexpr std::string_view kRequestHeaders =
    "Accept-Language: zh-cn \r\nContent-Type: application/x-www-form-urlencoded\r\n";

// The slowest transfer allowed: one that stays below bytesPerSecond for that many
// seconds fails (a server that drips its answer would otherwise hold the caller
// for ever).
struct LowSpeedLimit {
    long bytesPerSecond = 1024;
    long seconds = 60;
};

// Sends one GET. Without handlers the response is not read: the call returns once
// its status line has arrived. cancel, when given, aborts the transfer once set.
// A transfer below lowSpeed (1 KB/s for 60 s unless given) fails. An error
// (libcurl's text) when the connect, the send or the receiving failed, or cancel
// was set.
Result<HttpEnd> HttpGet(const HttpTarget& target, std::string_view body, const HttpHandlers* handlers,
                   const std::atomic<bool>* cancel = nullptr, const LowSpeedLimit& lowSpeed = {});

// The reachability test: done when a TCP connection to the address's host and
// port (80 by default) can be made within a few seconds; else libcurl's reason.
Result<> CheckConnection(std::string_view address);

} // namespace platform
