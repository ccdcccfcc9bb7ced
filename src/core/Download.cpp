#include "core/Download.h"

#include "core/Address.h"
#include "core/Log.h"
#include "core/PortalConfig.h"
#include "platform/HttpClient.h"
#include "platform/Md5.h"
#include "platform/OutputFile.h"
#include "platform/TextUtil.h"

#include <limits>
#include <optional>

namespace {
constexpr int kMaxRedirects = 5;
} // namespace

int DownloadPercent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) return 100;
    // received stays below 2^32 (longer bodies are refused), so the product fits.
    return static_cast<int>(received * 100 / total);
}

bool DownloadToFile(std::string_view address, const std::string& path, DownloadUse use,
                    const DownloadProgress& progress, const std::atomic<bool>* cancel,
                    const std::array<std::string, 3>& allowDomains, const platform::LowSpeedLimit& lowSpeed,
                    std::string* bodyMd5) {
    if (bodyMd5) bodyMd5->clear();
    if (use == DownloadUse::Program && !PassesAllowList(address, allowDomains)) {
        qCDebug(lcCoreDownload) << "refused address" << QByteArray(address.data(), qsizetype(address.size()));
        return false;
    }
    platform::HttpTarget target = SplitAddress(
        use == DownloadUse::Program ? address.substr(std::min<std::size_t>(7, address.size())) : address);

    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        platform::OutputFile file;
        bool refused = false;
        std::string redirect;
        std::uint64_t expected = 0, total = 0;
        bool writeFailed = false;
        std::optional<platform::Md5Behind> digest;
        platform::HttpHandlers handlers;
        handlers.onHead = [&](const platform::HttpResponseHead& head) {
            if (head.status >= 300 && head.status < 400 && !head.location.empty()) {
                redirect = head.location;
                return false;
            }
            // A program download takes only a real answer: an error page must
            // never count as the program. The configuration keeps the looser rule.
            const bool errorStatus = use == DownloadUse::Program ? head.status >= 400 : head.status == 404;
            if (errorStatus || !head.contentLength ||
                *head.contentLength > std::numeric_limits<std::uint32_t>::max()) {
                qCDebug(lcCoreDownload) << "refused answer: status" << head.status << "length"
                                    << (head.contentLength ? qint64(*head.contentLength) : -1);
                refused = true;
                return false;
            }
            expected = *head.contentLength;
            if (!file.Open(path)) {
                qCWarning(lcCoreDownload) << "cannot write" << path.c_str();
                refused = true;
                return false;
            }
            if (bodyMd5) digest.emplace();
            return true;
        };
        handlers.onBody = [&](const char* data, std::size_t n) {
            if (!file.Write(data, n)) {
                writeFailed = true;
                return false;
            }
            total += n;
            if (digest) digest->Add(data, n);
            if (progress) progress(total, expected);
            return true;
        };
        platform::HttpResult r = platform::HttpGet(target, "", &handlers, cancel, lowSpeed);
        if (file.IsOpen()) {
            bool closed = file.Close();
            bool ok = closed && !writeFailed && !(cancel && *cancel) && total >= expected;
            qCDebug(lcCoreDownload) << "saved" << qint64(total) << "of" << qint64(expected) << "bytes to"
                                << path.c_str() << (ok ? "" : "(failed)") << "error" << r.error;
            if (ok && digest) *bodyMd5 = digest->HexDigest();
            return ok;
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
        if (use == DownloadUse::Program && !PassesAllowList(next, allowDomains)) return false;
        target = SplitAddress(std::string_view(next).substr(7));
    }
    return false;
}
