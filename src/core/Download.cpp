/*
 * Downloads an HTTP address into a file, optionally hashing the body with MD5. DownloadToFile
 * issues one GET per hop. Its head handler either notes a redirect, refuses the answer, or opens
 * the output file, and its body handler writes, counts, hashes and reports progress. After each
 * request, an opened file means the answer was taken, and the result is judged from the file.
 * Otherwise a refusal, a request error or a followed redirect decides. Program downloads are held
 * to the portal's allow list, also across redirects, and to a stricter status rule than other
 * uses.
 */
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
// The loop runs hops 0 to 5, which is six requests: the first and up to five redirects.
constexpr int kMaxRedirects = 5;
} // namespace

int DownloadPercent(std::uint64_t received, std::uint64_t total) {
    // A zero total gives 100 and so avoids dividing by zero; 512 of 2048 gives 25.
    if (total == 0) return 100;
    // received stays below 2^32 (longer bodies are refused), so the product fits.
    return static_cast<int>(received * 100 / total);
}

platform::Result<Downloaded> DownloadToFile(std::string_view address, const std::string& path, DownloadUse use,
                                            const DownloadProgress& progress, const std::atomic<bool>* cancel,
                                            const std::array<std::string, 3>& allowDomains,
                                            const platform::LowSpeedLimit& lowSpeed, BodyDigest digestKind) {
    const std::string shown(address);
    // Only program downloads are checked against the allow list; other uses may go to any host.
    if (use == DownloadUse::Program && !PassesAllowList(address, allowDomains))
        return platform::Fail("download " + shown + ": the address is not on the allow list");
    // A program address is skipped past its seven-character scheme, while other uses pass an
    // address that already starts at the host.
    platform::HttpTarget target = SplitAddress(
        use == DownloadUse::Program ? address.substr(std::min<std::size_t>(7, address.size())) : address);

    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        // All per-request state is fresh each hop, so nothing from a redirect answer leaks into
        // the next request.
        platform::OutputFile file;
        std::optional<platform::Error> refused;
        std::string redirect;
        std::uint64_t expected = 0, total = 0;
        std::optional<platform::Error> writeFailed;
        std::optional<platform::Md5Behind> digest;
        platform::HttpHandlers handlers;
        handlers.onHead = [&](const platform::HttpResponseHead& head) {
            // A 3xx without a Location falls through to the status rule; for a program download it
            // is then taken if it has a usable length.
            if (head.status >= 300 && head.status < 400 && !head.location.empty()) {
                redirect = head.location;
                return false;
            }
            // A program download takes only a real answer: an error page must
            // never count as the program. The configuration keeps the looser rule.
            const bool errorStatus = use == DownloadUse::Program ? head.status >= 400 : head.status == 404;
            // The length must be stated and fit in 32 bits. This bounds the received count so that
            // DownloadPercent's multiplication by 100 cannot overflow.
            if (errorStatus || !head.contentLength ||
                *head.contentLength > std::numeric_limits<std::uint32_t>::max()) {
                refused = platform::Error{
                    "download " + shown + ": answer refused (status " + std::to_string(head.status) +
                    ", length " + (head.contentLength ? std::to_string(*head.contentLength) : "none") + ")"};
                return false;
            }
            expected = *head.contentLength;
            // The file is opened only for an accepted answer, and an open failure is reported as
            // the refusal.
            if (auto opened = file.Open(path); !opened) {
                refused = opened.error();
                return false;
            }
            if (digestKind == BodyDigest::Md5) digest.emplace();
            return true;
        };
        handlers.onBody = [&](const char* data, std::size_t n) {
            // Returning false stops the transfer; the write error is reported after the file is
            // closed.
            if (auto written = file.Write(data, n); !written) {
                writeFailed = written.error();
                return false;
            }
            total += n;
            if (digest) digest->Add(data, n);
            if (progress) progress(total, expected);
            return true;
        };
        auto got = platform::HttpGet(target, "", &handlers, cancel, lowSpeed);
        // The checks run in a fixed order: write error, close error, cancel, then short body. The
        // request's own error only explains a short body, so a body that reached its stated length
        // counts as done.
        if (file.IsOpen()) {
            auto closed = file.Close();
            qCDebug(lcCoreDownload) << "saved" << qint64(total) << "of" << qint64(expected) << "bytes to"
                                    << path.c_str();
            if (writeFailed) return std::unexpected(*writeFailed);
            if (!closed) return std::unexpected(closed.error());
            if (cancel && *cancel) return platform::Fail("download " + shown + ": cancelled");
            if (total < expected)
                return platform::Fail("download " + shown + ": " + std::to_string(total) + " of " +
                                      std::to_string(expected) + " bytes" +
                                      (got ? std::string() : " (" + got.error().what + ")"));
            // The digest is empty when none was asked for.
            return Downloaded{total, digest ? digest->HexDigest() : std::string()};
        }
        // A refusal from the head handler comes before the request's error, which is often just
        // the result of that refusal.
        if (refused) return std::unexpected(*refused);
        if (!got) return std::unexpected(got.error());
        // redirect is non-empty past this line, so front() below is valid.
        if (redirect.empty()) return platform::Fail("download " + shown + ": no answer to save");
        // Followed as the system's HTTP layer follows them; a program download may
        // not be redirected off the portal's domains.
        std::string next = redirect;
        if (next.front() == '/') {
            // A path-only redirect keeps host and port and replaces the object without its leading
            // "/", because objects are stored without it.
            target.object = next.substr(1);
            continue;
        }
        if (next.size() < 7 || !platform::EqualsNoCase(std::string_view(next).substr(0, 7), "http://"))
            return platform::Fail("download " + shown + ": redirected to a non-http address: " + next);
        if (use == DownloadUse::Program && !PassesAllowList(next, allowDomains))
            return platform::Fail("download " + shown + ": redirected off the allow list: " + next);
        // SplitAddress starts from a fresh target, so a redirect that names no port goes back to
        // the default port.
        target = SplitAddress(std::string_view(next).substr(7));
    }
    // This is reached only after six answers in a row were all redirects.
    return platform::Fail("download " + shown + ": more than " + std::to_string(kMaxRedirects) + " redirects");
}
