/*
 * Tests the HTTP layer against RawHttpServer, a local server that records each raw request and
 * answers with a fixed response, optionally paced. HttpGetRequest is checked for its exact request
 * bytes, its proxy handling and its address rules. SendReport and ReportSender run a request on a
 * thread that signals events and holds the sender alive. The report builders produce fixed address
 * texts, and SendLoginReport sends on its own worker. DownloadToFile is checked for status and
 * length rules, digest, low-speed cut-off, destination handling, allow list and redirects, and
 * ReportQueue for its order, single worker and dropping. Proxy variables are process-wide, so
 * ProxyEnvironment sets and restores them per case.
 */
#include "core/Download.h"
#include "core/HttpRequest.h"
#include "core/PortalConfig.h"
#include "core/ReportQueue.h"
#include "core/Reports.h"
#include "platform/HttpClient.h"
#include "platform/Md5.h"
#include "support/RawHttpServer.h"
#include "support/TempHome.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The repeating a-to-z pattern makes a shifted or truncated body show up as different content, not
// only as a different size.
std::string Body(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

// Passing announced lets Content-Length promise more than is sent. With Connection: close, the
// server then ends the connection early and the client sees a short body. withLength false leaves
// the header out entirely.
std::string Response(const std::string& status, const std::string& body, bool withLength = true,
                     std::size_t announced = std::string::npos) {
    std::string r = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    if (withLength)
        r += "Content-Length: " + std::to_string(announced == std::string::npos ? body.size() : announced) +
             "\r\n";
    return r + "\r\n" + body;
}

std::string Local(const RawHttpServer& s, const std::string& object) {
    return "127.0.0.1:" + std::to_string(s.Port()) + "/" + object;
}

// The request line and the whole header block: names, values, order, the blank
// after "zh-cn", and nothing else.
// A forward proxy is also asked to keep the connection (libcurl's header, as the
// system's HTTP layer sends it too).
std::string RequestForm(const std::string& target, const std::string& host, bool viaProxy = false) {
    // The blank before the CRLF after "zh-cn" is part of the expected bytes, so the comparison is
    // byte for byte. Proxy-Connection appears only in the via-proxy form.
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: ZEZ\r\n" +
           (viaProxy ? "Proxy-Connection: Keep-Alive\r\n" : "") +
           "Accept-Language: zh-cn \r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";
}

TEST(HttpGetRequest, SendsTheOneRequestFormByteForByte) {
    RawHttpServer server;
    ASSERT_TRUE(HttpGetRequest("http://" + Local(server, "active.htm?tag=web6182&ver=3.0.0.1&count=5"), ""));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], RequestForm("/active.htm?tag=web6182&ver=3.0.0.1&count=5",
                                       "127.0.0.1:" + std::to_string(server.Port())));
}

// Sets the proxy variables of a case for its lifetime, every other one unset;
// restores them afterwards.
class ProxyEnvironment {
public:
    // Values are copied into strings before unsetenv, because the pointer getenv returns need not
    // stay valid once the variable changes. Only the variables that were set are saved.
    explicit ProxyEnvironment(const std::vector<std::pair<const char*, std::string>>& values) {
        for (const char* n : kNames) {
            if (const char* v = std::getenv(n)) m_saved.emplace_back(n, v);
            ::unsetenv(n);
        }
        for (const auto& [n, v] : values)
            ::setenv(n, v.c_str(), 1);
    }
    // All six names are unset first, so a variable set only by the case does not survive it. Then
    // the saved values are put back.
    ~ProxyEnvironment() {
        for (const char* n : kNames)
            ::unsetenv(n);
        for (const auto& [n, v] : m_saved)
            ::setenv(n, v.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "all_proxy",
                                             "ALL_PROXY",  "no_proxy",   "NO_PROXY"};
    std::vector<std::pair<const char*, std::string>> m_saved;
};

// A forward proxy gets the absolute form of the address; a request that no proxy
// applies to goes to the server itself with the target as written.
TEST(HttpGetRequest, ThroughAProxyTheRequestLineNamesTheWholeAddress) {
    // Both servers live through all cases, and each keeps every request it got, so the counts
    // below say where the next request must appear.
    RawHttpServer proxy, origin;
    const std::string viaProxy = "http://127.0.0.1:" + std::to_string(proxy.Port());
    const std::string originHost = "127.0.0.1:" + std::to_string(origin.Port());
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> env;
        std::string address;
        bool toProxy;
        std::string target, host;
    };
    // Requests through the proxy name the absolute address and the host from the address, so
    // stat.example is never resolved. A proxy without a scheme is accepted, a blank in the address
    // is sent as %20, and no_proxy entries may have blanks after commas, be a range in CIDR form,
    // or be "*".
    const Case cases[] = {
        {"no proxy", {}, "http://" + originHost + "/active.htm?x=1", false, "/active.htm?x=1", originHost},
        {"http_proxy",
         {{"http_proxy", viaProxy}},
         "http://stat.example/active.htm?tag=orvn&count=1",
         true,
         "http://stat.example/active.htm?tag=orvn&count=1",
         "stat.example"},
        {"HTTP_PROXY without a scheme, a port named",
         {{"HTTP_PROXY", viaProxy.substr(7)}},
         "http://stat.example:8080/a?b=c d",
         true,
         "http://stat.example:8080/a?b=c%20d",
         "stat.example:8080"},
        {"no_proxy names another domain",
         {{"http_proxy", viaProxy}, {"no_proxy", "localhost,.example.org"}},
         "http://stat.example/x",
         true,
         "http://stat.example/x",
         "stat.example"},
        {"no_proxy names the host",
         {{"http_proxy", viaProxy}, {"no_proxy", "localhost, 127.0.0.1"}},
         "http://" + originHost + "/x",
         false,
         "/x",
         originHost},
        {"NO_PROXY names its range",
         {{"http_proxy", viaProxy}, {"NO_PROXY", "127.0.0.0/8"}},
         "http://" + originHost + "/y",
         false,
         "/y",
         originHost},
        {"no_proxy *",
         {{"http_proxy", viaProxy}, {"no_proxy", "*"}},
         "http://" + originHost + "/z",
         false,
         "/z",
         originHost},
    };
    std::size_t atProxy = 0, atOrigin = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyEnvironment env(c.env);
        EXPECT_TRUE(HttpGetRequest(c.address, ""));
        // seen is the index this case's request must have in the chosen server's list.
        auto requests = c.toProxy ? proxy.Requests() : origin.Requests();
        std::size_t& seen = c.toProxy ? atProxy : atOrigin;
        ASSERT_EQ(requests.size(), seen + 1);
        EXPECT_EQ(requests[seen], RequestForm(c.target, c.host, c.toProxy));
        ++seen;
        // The total checks that no request also reached the other server.
        EXPECT_EQ(proxy.Requests().size() + origin.Requests().size(), atProxy + atOrigin);
    }
}

TEST(HttpGetRequest, SchemeHostAndPortRules) {
    RawHttpServer server;
    // The scheme is matched without regard to case.
    EXPECT_TRUE(HttpGetRequest("HTTP://" + Local(server, "a"), ""));
    // Text after the port's digits is ignored.
    EXPECT_TRUE(HttpGetRequest("http://127.0.0.1:" + std::to_string(server.Port()) + "zz/b", ""));
    // Only http is accepted, and an address without a scheme is refused too.
    EXPECT_FALSE(HttpGetRequest("ftp://" + Local(server, "c"), ""));
    EXPECT_FALSE(HttpGetRequest(Local(server, "d"), ""));
    // A host part that would steer the connection elsewhere is not sent.
    EXPECT_FALSE(HttpGetRequest("http://user@127.0.0.1:" + std::to_string(server.Port()) + "/e", ""));
    // Line breaks and blanks cannot break out of the request line.
    EXPECT_TRUE(HttpGetRequest("http://" + Local(server, "f?uid=a b\r\nX-Evil: 1"), ""));
    auto requests = server.Requests();
    // Only the three accepted calls, for a, b and f, reached the server; the refused ones made no
    // request.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /b HTTP/1.1");
    EXPECT_EQ(requests[2].substr(0, requests[2].find("\r\n")), "GET /f?uid=a%20b%0D%0AX-Evil:%201 HTTP/1.1");
    EXPECT_EQ(requests[2].find("\r\nX-Evil"), std::string::npos);
    // Nobody listens: not sent, with the connection's error.
    RawHttpServer* gone = new RawHttpServer;
    std::string dead = "http://" + Local(*gone, "x");
    delete gone;
    auto failed = HttpGetRequest(dead, "");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().what.find(dead.substr(7)), std::string::npos) << failed.error().what;
}

TEST(SendReport, ThreadTakesItsCopyAndSignalsBothEvents) {
    RawHttpServer server;
    auto sender = ReportSender::Create();
    std::string text = "http://" + Local(server, "install.htm?tag=orvn&ver=3.0.0.1&count=1");
    EXPECT_EQ(SendReport(text, sender), 1);
    // Overwriting the caller's string at once must not change the sent request, so the thread has
    // its own copy.
    text.assign(text.size(), 'x'); // the caller may reuse its buffer at once
    // The test expects the URL-taken event to be clear once SendReport has returned.
    EXPECT_FALSE(sender->m_hUrlTaken.IsSet());
    ASSERT_TRUE(sender->m_hReportDone.WaitFor(std::chrono::seconds(10)));
    ASSERT_EQ(server.Requests().size(), 1u);
    // rfind with position 0 succeeds only at the start, so this is a prefix check on the request
    // line.
    EXPECT_EQ(server.Requests()[0].rfind("GET /install.htm?tag=orvn&ver=3.0.0.1&count=1 HTTP/1.1\r\n", 0),
              0u);

    // An address that cannot be sent still ends with the done event.
    auto other = ReportSender::Create();
    // Even an address that is refused before any connection still ends with the done event.
    SendReport("ftp://nowhere/x", other);
    EXPECT_TRUE(other->m_hReportDone.WaitFor(std::chrono::seconds(10)));
    EXPECT_TRUE(other->WaitForRunning(std::chrono::seconds(5)));
    EXPECT_TRUE(sender->WaitForRunning(std::chrono::seconds(5)));
}

TEST(SendReport, AThreadStillRunningOutlivesItsOwner) {
    // A listening socket that never accepts: the request waits for an answer
    // while the owner lets go of the sender (as a process ending without waiting does).
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    std::weak_ptr<ReportSender> weak;
    {
        auto sender = ReportSender::Create();
        weak = sender;
        SendReport("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/active.htm?x=1", sender);
    }
    // The sender's shared_ptr left scope, but the running thread still holds a reference.
    EXPECT_FALSE(weak.expired()); // the thread holds it until its request ends
    ::close(fd);
    // Closing the socket ends the hanging request. The loop then waits up to 500 × 20 ms = 10 s
    // for the thread to let go of the sender.
    for (int i = 0; i < 500 && !weak.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(weak.expired());
}

TEST(ReportTexts, AddressesAndValues) {
    const std::string h = "stat.example:81";
    EXPECT_EQ(InstallReport(3, h), "http://stat.example:81/install.htm?tag=orvn&ver=3.0.0.1&count=3");
    EXPECT_EQ(PortalActivationReport(1, h),
              "http://stat.example:81/active.htm?tag=web6182&ver=3.0.0.1&count=1");
    EXPECT_EQ(
        ActivationReport(1, -2, 1, 1, h),
        "http://stat.example:81/active.htm?tag=orvn&ver=3.0.0.1&count=1&apartdays=-2&keepdays=1&weekdays=1");
    EXPECT_EQ(UninstallReport(2, h), "http://stat.example:81/uninstall.htm?tag=orvn&ver=3.0.0.1&count=2");
    EXPECT_EQ(LoginReport("s1-tom", 2, h),
              "http://stat.example:81/login.htm?tag=orvn&ver=3.0.0.1&uid=s1-tom&index=2");
    // An uid of 600 characters is cut, so the whole address is at most 511 characters.
    EXPECT_EQ(LoginReport(std::string(600, 'u'), 1, h).size(), 511u); // a buffer of 512 characters
}

TEST(SendLoginReport, ReachesTheStatisticsServerOnItsOwnThread) {
    RawHttpServer server;
    SendLoginReport("s1-tom", 1, "127.0.0.1:" + std::to_string(server.Port()));
    // The report is sent on another thread, so the test polls up to 500 × 10 ms = 5 s for the
    // request.
    for (int i = 0; i < 500 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(
        server.Requests()[0].rfind("GET /login.htm?tag=orvn&ver=3.0.0.1&uid=s1-tom&index=1 HTTP/1.1\r\n", 0),
        0u);
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override { path = home.Root() + "/out.bin"; }
    // A download to path, with the local server's address among the allowed domains.
    bool Download(std::string_view address, DownloadUse use, const DownloadProgress& progress = {},
                  const platform::LowSpeedLimit& lowSpeed = {}) {
        return DownloadToFile(address, path, use, progress, nullptr,
                              {"127.0.0.1", "6182yx.com", "6182orvane.com"}, lowSpeed)
            .has_value();
    }
    TempHome home;
    std::string path;
};

TEST_F(DownloadTest, StatusAndLengthDecideSuccess) {
    struct Case {
        const char* name;
        std::string response;
        bool ok;
        std::size_t fileSize; // npos: no file written
    };
    const std::string body = Body(1500);
    // For a configuration download, a 500 with a full body still succeeds, and an empty body with
    // Content-Length 0 gives an empty file. A short body fails but leaves the 1500 bytes received.
    // Two equal Content-Length headers are accepted; two different ones, or one that is not a
    // number, fail before any file is written.
    const Case cases[] = {
        {"200 full body", Response("200 OK", body), true, 1500},
        {"500 with a full body", Response("500 Internal Server Error", body), true, 1500},
        {"404", Response("404 Not Found", body), false, std::string::npos},
        {"no Content-Length", Response("200 OK", body, false), false, std::string::npos},
        {"short body", Response("200 OK", body, true, 4000), false, 1500},
        {"empty body", Response("200 OK", ""), true, 0},
        {"two equal Content-Lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1500\r\nContent-Length: 1500\r\nConnection: close\r\n\r\n" +
             body,
         true, 1500},
        {"two different Content-Lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1500\r\nContent-Length: 1400\r\nConnection: close\r\n\r\n" +
             body,
         false, std::string::npos},
        {"Content-Length not a number",
         "HTTP/1.1 200 OK\r\nContent-Length: 15x\r\nConnection: close\r\n\r\n" + body, false,
         std::string::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps a file from an earlier case from passing the existence
        // check.
        std::filesystem::remove(path);
        RawHttpServer server(c.response);
        EXPECT_EQ(Download(Local(server, "update/ConfigOrvn.htm"), DownloadUse::Config), c.ok);
        if (c.fileSize == std::string::npos) {
            EXPECT_FALSE(std::filesystem::exists(path));
        } else {
            ASSERT_TRUE(std::filesystem::exists(path));
            EXPECT_EQ(std::filesystem::file_size(path), c.fileSize);
        }
    }
    // The next download of the same file overwrites a partial one.
    RawHttpServer server(Response("200 OK", "abc"));
    // A finished download replaces what the path held before, here with exactly "abc".
    EXPECT_TRUE(Download(Local(server, "x"), DownloadUse::Config));
    EXPECT_EQ(TempHome::ReadFile(path), "abc");
}

// The digest taken beside the transfer is the saved file's, over pieces and
// blocks of any size; a failed download gives none.
TEST_F(DownloadTest, BodyDigestIsTheSavedFiles) {
    // 3 MiB plus 17 bytes spreads the digest over many blocks with an odd tail. Together with the
    // empty body and 1500 bytes, this checks that the digest matches the file at any size.
    const std::string big = Body(3 * 1024 * 1024 + 17);
    for (const std::string& body : {std::string(), Body(1500), big}) {
        RawHttpServer server(Response("200 OK", body));
        auto saved = DownloadToFile(Local(server, "x"), path, DownloadUse::Config, {}, nullptr,
                                    {"127.0.0.1", "", ""}, {}, BodyDigest::Md5);
        ASSERT_TRUE(saved) << saved.error().what;
        auto fromFile = platform::Md5HexOfFile(path);
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(saved->md5, *fromFile) << body.size() << " bytes";
        EXPECT_EQ(saved->bytes, body.size());
    }
    RawHttpServer shortBody(Response("200 OK", big, true, big.size() + 10));
    auto failed = DownloadToFile(Local(shortBody, "x"), path, DownloadUse::Config, {}, nullptr,
                                 {"127.0.0.1", "", ""}, {}, BodyDigest::Md5);
    ASSERT_FALSE(failed);
    // The error names the bytes received and the bytes announced as "<received> of <announced>".
    EXPECT_NE(failed.error().what.find(std::to_string(big.size()) + " of " + std::to_string(big.size() + 10)),
              std::string::npos)
        << failed.error().what;
    // Given up half-way, the digest's thread ends with it.
    { platform::Md5Behind abandoned; abandoned.Add(big.data(), big.size()); }
}

TEST_F(DownloadTest, TransfersBelowTheLowestSpeedFail) {
    // A minimum of 1024 bytes per second, measured over 2 s. One byte per 100 ms is 10 B/s and
    // must be cut off, since the 9000 bytes would otherwise take 900 s. 300 bytes per 100 ms is
    // 3000 B/s and finishes the body in about 3 s.
    const platform::LowSpeedLimit lowSpeed{1024, 2}; // 1 KB/s, over 2 s instead of 60
    struct Case {
        const char* name;
        std::size_t bytes; // per 100 ms
        bool ok;
    };
    const Case cases[] = {{"a byte at a time", 1, false}, {"3 KB/s", 300, true}};
    const std::string body = Body(9000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server(Response("200 OK", body));
        server.SetPace(c.bytes, std::chrono::milliseconds(100));
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Download(Local(server, "x"), DownloadUse::Config, {}, lowSpeed), c.ok);
        // Both the success and the cut-off must come within 6 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    }
}

TEST_F(DownloadTest, DestinationLinksAreReplacedAndOddFilesRefused) {
    const std::string victim = home.Root() + "/victim";
    TempHome::WriteFile(victim, "keep me");
    RawHttpServer server(Response("200 OK", "new body"));
    // A link to a file, and a link to nothing (where a write through it would create the file).
    for (const std::string& target : {victim, home.Root() + "/nowhere"}) {
        SCOPED_TRACE(target);
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        ASSERT_TRUE(Download(Local(server, "x"), DownloadUse::Config));
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        EXPECT_EQ(TempHome::ReadFile(path), "new body");
    }
    EXPECT_EQ(TempHome::ReadFile(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(home.Root() + "/nowhere"));

    // A FIFO nobody reads, and a folder: the download fails at once and leaves them.
    std::filesystem::remove(path);
    // A write to a FIFO without a reader would block, so the download must fail at once and leave
    // the FIFO in place.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(Download(Local(server, "x"), DownloadUse::Config));
    EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(Download(Local(server, "x"), DownloadUse::Config));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(DownloadTest, ProgramDownloadReportsEachPieceWithinTheAllowList) {
    const std::string body = Body(1300);
    RawHttpServer server(Response("200 OK", body));
    std::vector<std::uint64_t> steps;
    auto progress = [&](std::uint64_t received, std::uint64_t total) {
        EXPECT_EQ(total, 1300u);
        steps.push_back(received);
    };
    // The server sends 512 bytes every 50 ms, so progress is reported after each piece: 512, 1024,
    // then the rest up to 1300. The total comes from Content-Length.
    server.SetPace(512, std::chrono::milliseconds(50));
    ASSERT_TRUE(Download("http://" + Local(server, "NewOrvn.exe"), DownloadUse::Program, progress));
    EXPECT_EQ(TempHome::ReadFile(path), body);
    // After each piece that arrived: 512, 1024, then the whole body.
    EXPECT_EQ(steps, (std::vector<std::uint64_t>{512, 1024, 1300}));
    server.SetPace(0, {});
    // The first seven characters are skipped without a look.
    EXPECT_TRUE(Download("xxxx://" + Local(server, "NewOrvn.exe"), DownloadUse::Program));

    // Refused addresses make no connection.
    std::size_t before = server.Requests().size();
    EXPECT_FALSE(Download("http://elsewhere.example/127.0.0.1/x", DownloadUse::Program));
    EXPECT_FALSE(
        Download("http://localhost:" + std::to_string(server.Port()) + "/127.0.0.1", DownloadUse::Program));
    // The refused addresses made no request at all.
    EXPECT_EQ(server.Requests().size(), before);
}

TEST_F(DownloadTest, ProgramDownloadFailsOnAnyErrorStatusTheConfigurationOnlyOn404) {
    const std::string body = Body(1500);
    const struct {
        const char* status;
        bool programOk, configOk;
    } cases[] = {
        {"200 OK", true, true},
        {"203 Non-Authoritative Information", true, true},
        {"399 Odd", true, true},
        {"400 Bad Request", false, true},
        {"403 Forbidden", false, true},
        {"404 Not Found", false, false},
        {"500 Internal Server Error", false, true},
        {"503 Service Unavailable", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RawHttpServer server(Response(c.status, body));
        std::filesystem::remove(path);
        EXPECT_EQ(Download("http://" + Local(server, "NewOrvn.exe"), DownloadUse::Program), c.programOk);
        EXPECT_EQ(std::filesystem::exists(path), c.programOk)
            << "an error page is never saved as the program";
        std::filesystem::remove(path);
        EXPECT_EQ(Download(Local(server, "update/ConfigOrvn.htm"), DownloadUse::Config), c.configOk);
    }
}

TEST_F(DownloadTest, RedirectsAreFollowedOnlyWithinTheAllowList) {
    RawHttpServer target(Response("200 OK", "new program"));
    // The first response is replaced at once by SetResponse; only the redirect to an allowed host
    // is followed.
    RawHttpServer redirector(Response("302 Found", "", true));
    redirector.SetResponse("HTTP/1.1 302 Found\r\nLocation: http://" + Local(target, "real.exe") +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(Download("http://" + Local(redirector, "NewOrvn.exe"), DownloadUse::Program));
    EXPECT_EQ(TempHome::ReadFile(path), "new program");

    std::filesystem::remove(path);
    redirector.SetResponse(
        "HTTP/1.1 302 Found\r\nLocation: http://localhost:" + std::to_string(target.Port()) +
        "/real.exe\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // The redirect to localhost leaves the allow list, so it fails and nothing is saved.
    EXPECT_FALSE(Download("http://" + Local(redirector, "NewOrvn.exe"), DownloadUse::Program));
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

TEST(ReportQueue, OneWorkerSendsInOrderAndAFullQueueDrops) {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::string> sent;
    std::set<std::thread::id> workers;
    // Capacity 4. The sender blocks until open is set, so the worker stays busy with its first
    // report.
    auto queue = ReportQueue::Create(4, [&](const std::string& text) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return open; });
        sent.push_back(text);
        workers.insert(std::this_thread::get_id());
    });
    // The first is taken by the worker at once; four wait behind it; the rest are dropped.
    int accepted = 0;
    // The 50 ms pause after the first push lets the worker take it. Four more fill the queue and
    // the other 195 are dropped: 200 - 5 = 195.
    for (int i = 0; i < 200; ++i) {
        accepted += queue->Push(std::to_string(i)) ? 1 : 0;
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(accepted, 5);
    EXPECT_EQ(queue->Dropped(), 195u);
    // WaitIdle times out while the worker is still blocked.
    EXPECT_FALSE(queue->WaitIdle(std::chrono::milliseconds(50)));
    {
        std::lock_guard<std::mutex> l(m);
        open = true;
    }
    cv.notify_all();
    ASSERT_TRUE(queue->WaitIdle(std::chrono::seconds(5)));
    // The reports arrive in push order, all from one worker thread.
    EXPECT_EQ(sent, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(workers.size(), 1u);
    // An idle queue takes reports again.
    EXPECT_TRUE(queue->Push("later"));
    ASSERT_TRUE(queue->WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(sent.back(), "later");
}

TEST(SendLoginReport, AFloodCostsOneThread) {
    RawHttpServer server;
    const std::string statHost = "127.0.0.1:" + std::to_string(server.Port());
    // Counts the process's threads by listing /proc/self/task.
    auto threads = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
            ++n;
        return n;
    };
    const std::size_t before = threads();
    std::size_t peak = before;
    // 2000 reports, with the thread count sampled every 100. The peak may be at most one thread
    // above the start, so all login reports share one worker.
    for (int i = 0; i < 2000; ++i) {
        SendLoginReport("flood-" + std::to_string(i), 1, statHost);
        if (i % 100 == 0) peak = std::max(peak, threads());
    }
    peak = std::max(peak, threads());
    EXPECT_LE(peak, before + 1);
    EXPECT_TRUE(LoginReports()->WaitForRunning(std::chrono::seconds(30)));
    // Only at least one request is required to have arrived.
    EXPECT_GE(server.Requests().size(), 1u);
}
