/*
 * Chooses a proxy from the environment for one host. ProxyFor takes the first non-empty proxy
 * variable. Bypassed splits no_proxy into entries, and EntryMatches tests each one against the
 * host.
 */
#include "platform/HttpProxy.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string FirstSet(std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (const char* v = std::getenv(n); v && *v) return v;
    return {};
}

std::optional<std::uint32_t> Ipv4(const std::string& text) {
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
    // Converted to host byte order so the masks below apply.
    return ntohl(a.s_addr);
}

// One no_proxy entry against a lower-case host without a trailing dot.
bool EntryMatches(std::string entry, const std::string& host) {
    if (entry == "*") return true;
    if (auto slash = entry.find('/'); slash != std::string::npos) { // an IPv4 range
        auto net = Ipv4(entry.substr(0, slash));
        auto ip = Ipv4(host);
        char* end = nullptr;
        long bits = std::strtol(entry.c_str() + slash + 1, &end, 10);
        if (!net || !ip || *end != '\0' || end == entry.c_str() + slash + 1 || bits < 0 || bits > 32)
            return false;
        // Zero bits is handled apart because shifting a 32-bit value by 32 is undefined; "/8"
        // gives the mask 0xFF000000.
        std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
        return (*net & mask) == (*ip & mask);
    }
    while (!entry.empty() && entry.front() == '.')
        entry.erase(0, 1);
    while (!entry.empty() && entry.back() == '.')
        entry.pop_back();
    if (entry.empty()) return false;
    if (host == entry) return true;
    // A suffix match must start at a label boundary: entry "b.c" matches "a.b.c" but not "ab.c".
    return host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
           host[host.size() - entry.size() - 1] == '.';
}

bool Bypassed(std::string_view hostView) {
    std::string list = FirstSet({"no_proxy", "NO_PROXY"});
    std::string host = Lower(hostView);
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    std::size_t start = 0;
    while (start <= list.size()) {
        // Entries are separated by commas, blanks or tabs; empty ones are skipped.
        auto end = list.find_first_of(", \t", start);
        if (end == std::string::npos) end = list.size();
        std::string entry = Lower(std::string_view(list).substr(start, end - start));
        if (!entry.empty() && EntryMatches(entry, host)) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<HttpProxy> ProxyFor(std::string_view host) {
    HttpProxy proxy;
    proxy.url = FirstSet({"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    if (proxy.url.empty() || Bypassed(host)) return std::nullopt;
    auto scheme = proxy.url.find("://");
    if (scheme != std::string::npos) {
        std::string s = Lower(std::string_view(proxy.url).substr(0, scheme));
        proxy.forwards = s == "http" || s == "https";
    }
    return proxy;
}

} // namespace platform
