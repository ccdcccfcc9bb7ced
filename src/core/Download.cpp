#include "core/Download.h"

#include "core/Address.h"
#include "core/PortalConfig.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"

#include <cstdio>
#include <limits>

namespace {
constexpr int kMaxRedirects = 5;
constexpr std::size_t kBlock = 512;
} // namespace

bool DownloadToFile(std::string_view address, const std::string& path, DownloadUse use,
                    const DownloadProgress& progress, const std::atomic<bool>* cancel) {
    const auto& domains = Portal().allowDomains;
    if (use == DownloadUse::Program && !PassesAllowList(address, domains)) return false;
    platform::HttpTarget target = SplitAddress(
        use == DownloadUse::Program ? address.substr(std::min<std::size_t>(7, address.size())) : address);

    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        std::FILE* file = nullptr;
        bool refused = false;
        std::string redirect;
        std::uint64_t expected = 0, total = 0;
        bool writeFailed = false;
        platform::HttpHandlers handlers;
        handlers.onHead = [&](const platform::HttpResponseHead& head) {
            if (head.status >= 300 && head.status < 400 && !head.location.empty()) {
                redirect = head.location;
                return false;
            }
            if (head.status == 404 || !head.contentLength ||
                *head.contentLength > std::numeric_limits<std::uint32_t>::max()) {
                refused = true;
                return false;
            }
            expected = *head.contentLength;
            file = std::fopen(path.c_str(), "wb");
            if (!file) refused = true;
            return file != nullptr;
        };
        handlers.onBody = [&](const char* data, std::size_t n) {
            while (n > 0) {
                std::size_t block = std::min(n, kBlock);
                if (std::fwrite(data, 1, block, file) != block) {
                    writeFailed = true;
                    return false;
                }
                total += block;
                data += block;
                n -= block;
                if (progress) progress(total, expected);
            }
            return true;
        };
        platform::HttpResult r = platform::HttpGet(target, "", &handlers, cancel);
        if (file) {
            bool closed = std::fclose(file) == 0;
            return closed && !writeFailed && !(cancel && *cancel) && total >= expected;
        }
        if (refused || redirect.empty() || !r.sent) return false;
        // Followed as the system's HTTP layer follows them; a program download may
        // not be redirected off the portal's domains.
        std::string next = redirect;
        if (next.front() == '/') {
            target.object = next.substr(1);
            continue;
        }
        if (next.size() < 7 || !platform::EqualsNoCase(std::string_view(next).substr(0, 7), "http://"))
            return false;
        if (use == DownloadUse::Program && !PassesAllowList(next, domains)) return false;
        target = SplitAddress(std::string_view(next).substr(7));
    }
    return false;
}
