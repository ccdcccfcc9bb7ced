/*
 * Parses the part of an address after its scheme into host, port and object, and checks hosts
 * against up to three allowed domains. Domains match exactly or as parents, ignoring case.
 * PassesAllowList combines the two by skipping the first seven characters of a full address.
 */
#include "core/Address.h"

#include "platform/TextUtil.h"

#include <algorithm>
#include <cctype>

platform::HttpTarget SplitAddress(std::string_view rest) {
    platform::HttpTarget t;
    auto slash = rest.find('/');
    std::string_view host = slash == std::string_view::npos ? rest : rest.substr(0, slash);
    std::string_view object = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // The host is cut by bytes to 259, while the object is cut by code points to 511, so a
    // multi-byte character in it is never split.
    host = host.substr(0, 259);
    t.object = platform::TruncateCodePoints(object, 511);
    auto colon = host.find(':');
    if (colon != std::string_view::npos) {
        // wcstol rules: leading digits, the rest ignored. No number, 0 (the system's
        // "default port") and values outside 1 to 65535 leave the default.
        std::int32_t port = platform::WcstolBase10(host.substr(colon + 1));
        // Examples: "h:8080x" gives 8080; "h:0", "h:70000" and "h:" leave the target's default
        // port. In every case the ":" and what follows it are removed from the host.
        if (port >= 1 && port <= 65535) t.port = static_cast<std::uint16_t>(port);
        host = host.substr(0, colon);
    }
    t.host = std::string(host);
    return t;
}

bool HostPassesAllowList(std::string_view hostView, const std::array<std::string, 3>& domains) {
    std::string host(hostView);
    for (auto& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty host never passes, even against an empty domain.
    if (host.empty()) return false;
    for (std::string d : domains) {
        for (auto& c : d)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Empty entries in the array are unused slots and match nothing.
        if (d.empty()) continue;
        if (host == d) return true;
        // The dot check keeps "evilx.com" from passing as a sub-domain of "x.com", since the
        // character before "x.com" is 'l', not '.'.
        if (host.size() > d.size() && host.compare(host.size() - d.size(), d.size(), d) == 0 &&
            host[host.size() - d.size() - 1] == '.')
            return true;
    }
    return false;
}

bool PassesAllowList(std::string_view address, const std::array<std::string, 3>& domains) {
    // std::min keeps substr in range, so an address shorter than seven characters leaves an empty
    // host, which fails.
    return HostPassesAllowList(SplitAddress(address.substr(std::min<std::size_t>(7, address.size()))).host,
                               domains);
}
