/*
 * Sends one HTTP/1.1 GET through libcurl with the fixed header block, an optional proxy and an
 * optional body, and offers a bare TCP reachability check. HttpGet fills a Transfer record shared
 * by three callbacks. OnHeader parses the status line, Content-Length and Location and passes the
 * final head to onHead. OnBody passes body pieces to onBody. OnProgress polls the cancel flag. A
 * callback that returns 0 (1 for progress) makes libcurl abort, and stoppedByUs lets HttpGet tell
 * its own stop from a failure. GlobalInit runs before any easy handle is made.
 */
#include "platform/HttpClient.h"

#include "platform/HttpProxy.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace platform {
namespace {

// Bodies arrive in large pieces; the caller writes each one whole.
constexpr long kBodyBufferSize = 512 * 1024;

void GlobalInit() {
    static std::once_flag once;
    // call_once makes curl_global_init run exactly once, even when callers race.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Bytes that may not travel raw in a request line are percent-encoded: blanks,
// control characters (a line break would end the line) and non-ASCII bytes.
std::string SafeTarget(std::string_view object) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "/";
    for (unsigned char c : object) {
        // Bytes up to 0x20 (space) and from 0x7F (DEL) are encoded: "a b" becomes "/a%20b". '%',
        // '?' and '#' pass unchanged.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Lives on HttpGet's stack for the length of curl_easy_perform; every callback gets it through its
// user pointer.
struct Transfer {
    const HttpHandlers* handlers = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    HttpResponseHead head;
    bool gotStatus = false;
    bool headDelivered = false;
    bool stoppedByUs = false;
    bool lengthConflict = false; // two Content-Length headers that disagree
};

bool HeaderIs(std::string_view line, std::string_view name, std::string_view& value) {
    // The name must be followed directly by ':' and is compared without regard to case, so
    // "Content-Length :" does not match.
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return true;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * n);
    // Returning less than size*n makes libcurl abort the transfer with a write error.
    if (t->cancel && *t->cancel) return 0;
    // Each status line resets the head, so only the last response's headers reach onHead. The
    // status is the three characters after the first space: "HTTP/1.1 200 OK" gives 200.
    if (line.rfind("HTTP/", 0) == 0) { // a new response (after 1xx or a redirect)
        t->head = HttpResponseHead{};
        t->lengthConflict = false;
        t->gotStatus = true;
        auto sp = line.find(' ');
        if (sp != std::string_view::npos)
            t->head.status = std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
        return size * n;
    }
    std::string_view value;
    if (HeaderIs(line, "Content-Length", value)) {
        char* end = nullptr;
        std::string v(value);
        // "12" twice agrees. "12" then "13", or a value like "", "-1" or "1 2", sets
        // lengthConflict. The flag lasts until the next status line, so any later Content-Length
        // is dropped too.
        unsigned long long len = std::strtoull(v.c_str(), &end, 10);
        bool number =
            !v.empty() && std::isdigit(static_cast<unsigned char>(v.front())) && end && *end == '\0';
        if (!number || (t->head.contentLength && *t->head.contentLength != len)) t->lengthConflict = true;
        t->head.contentLength = len;
        // The body's length is ambiguous: a download cannot tell when it is complete.
        if (t->lengthConflict) t->head.contentLength.reset();
    } else if (HeaderIs(line, "Location", value)) {
        t->head.location = std::string(value);
    } else if (line == "\r\n" || line == "\n") {
        // A blank line ends a head. 1xx heads are passed over; a status of 0, from an unparsable
        // status line, is still delivered.
        if (t->head.status >= 200 || t->head.status == 0) {
            t->headDelivered = true;
            // With no handlers the transfer stops right after the head, and HttpGet reports
            // Stopped.
            if (!t->handlers) { // the response is not read
                t->stoppedByUs = true;
                return 0;
            }
            if (t->handlers->onHead && !t->handlers->onHead(t->head)) {
                t->stoppedByUs = true;
                return 0;
            }
        }
    }
    return size * n;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && *t->cancel) return 0;
    // Without onBody the body is read and thrown away.
    if (!t->handlers || !t->handlers->onBody) return size * n;
    if (!t->handlers->onBody(data, size * n)) {
        t->stoppedByUs = true;
        return 0;
    }
    return size * n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
    return (t->cancel && *t->cancel) ? 1 : 0;
}

// Host names and IPv4 addresses only: anything else (a user part, a second
// address, blanks) would let the text steer the connection elsewhere.
bool IsPlainHost(std::string_view host) {
    // 253 is the longest DNS name. "a@b", "::1" and "a b" are all refused.
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

} // namespace

Result<HttpEnd> HttpGet(const HttpTarget& target, std::string_view body, const HttpHandlers* handlers,
                        const std::atomic<bool>* cancel, const LowSpeedLimit& lowSpeed) {
    GlobalInit();
    if (!IsPlainHost(target.host)) return Fail("GET: no plain host name: " + target.host);
    CURL* curl = curl_easy_init();
    if (!curl) return Fail("GET: " + std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
    // The URL carries only host and port; the path goes in through CURLOPT_REQUEST_TARGET.
    std::string url = "http://" + target.host + ":" + std::to_string(target.port) + "/";
    std::string requestTarget = SafeTarget(target.object);
    // Through a forwarding proxy the request line names the whole address; the
    // proxy is set here in every case, so libcurl's own reading of the
    // environment never disagrees with the request line.
    std::optional<HttpProxy> proxy = ProxyFor(target.host);
    if (proxy && proxy->forwards)
        requestTarget = "http://" + target.host +
                        (target.port == 80 ? "" : ":" + std::to_string(target.port)) + requestTarget;
    Transfer t;
    t.handlers = handlers;
    t.cancel = cancel;

    curl_slist* headers = nullptr;
    // Each CRLF-ended line of kRequestHeaders becomes one header without its CRLF, so the blank
    // before the first line end is kept.
    for (std::string_view rest = kRequestHeaders; !rest.empty();) {
        auto end = rest.find("\r\n");
        headers = curl_slist_append(headers, std::string(rest.substr(0, end)).c_str());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    }
    // An empty "Name:" removes libcurl's own header of that name: no default Accept, and no
    // "Expect: 100-continue" when a body is sent.
    headers = curl_slist_append(headers, "Accept:"); // no accept types
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, requestTarget.c_str());
    // An empty string turns proxy use off, including libcurl's reading of the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy ? proxy->url.c_str() : "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "ZEZ");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // No signals are used for timeouts, which libcurl needs when several threads make requests.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeed.bytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeed.seconds);
    if (handlers && handlers->onBody) curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBodyBufferSize);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // CURLOPT_POSTFIELDS does not copy the data, so this copy must outlive curl_easy_perform.
    std::string bodyCopy(body);
    if (!bodyCopy.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodyCopy.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(bodyCopy.size()));
        // Setting POSTFIELDS switches the method to POST; the custom request name puts "GET" back
        // while the body is still sent.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    }

    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // A transfer that ended without any status line is counted as having got nothing.
    if (rc == CURLE_OK && !t.gotStatus) rc = CURLE_GOT_NOTHING;
    if (rc == CURLE_OK) return HttpEnd::Completed;
    // Without handlers nothing after the status line is read: it is the answer.
    if (t.gotStatus && (t.stoppedByUs || !handlers)) return HttpEnd::Stopped;
    return Fail("GET " + url + target.object + ": " + curl_easy_strerror(rc));
}

Result<> CheckConnection(std::string_view address) {
    GlobalInit();
    std::string a(address);
    // A bare "host:port" gets the http scheme, so the port defaults to 80.
    if (a.find("://") == std::string::npos) a = "http://" + a;
    CURL* curl = curl_easy_init();
    if (!curl) return Fail("connect to " + a + ": " + curl_easy_strerror(CURLE_FAILED_INIT));
    curl_easy_setopt(curl, CURLOPT_URL, a.c_str());
    // curl_easy_perform returns once the connection is made; nothing is sent.
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return Fail("connect to " + a + ": " + curl_easy_strerror(rc));
    return {};
}

} // namespace platform
