#pragma once
// The proxy that the environment names for plain HTTP requests, as the system's
// proxy settings stand in for on Linux.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpProxy {
    std::string url; // as the environment gives it, for libcurl
    // An HTTP proxy forwards requests and needs the absolute form of the request
    // target ("http://host/path"); a SOCKS proxy only tunnels the connection.
    bool forwards = true;
};

// http_proxy, else HTTP_PROXY, else all_proxy or ALL_PROXY; none when the value is
// empty or when no_proxy (or NO_PROXY) names the host: "*", a host name or a
// domain (with or without its leading "."), an IPv4 address or range ("10.0.0.0/8").
std::optional<HttpProxy> ProxyFor(std::string_view host);

} // namespace platform
