// The local portal (build/orvane-portal) as a child process, spoken to over raw
// sockets: connection limits, the action queue of the login page, page escaping.
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The portal is built into the same folder as this test program.
std::string PortalProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvane-portal";
}

// Starts the portal as a child process that reports its listening port through a file in the given
// folder, then waits for that file; the owned ChildProcess lives exactly as long as this object.
class PortalProcess {
public:
    explicit PortalProcess(const std::string& folder, const std::vector<std::string>& options = {}) {
        const std::string portFile = folder + "/portal.port";
        // The portal is told where to write its port and its request log; any extra options follow
        // these.
        std::vector<std::string> argv{PortalProgram(), "--port-file", portFile, "--log", folder + "/requests.log"};
        argv.insert(argv.end(), options.begin(), options.end());
        // The child's output goes to portal.out, which the tests print when no port appeared.
        m_process = std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{},
                                                   folder + "/portal.out");
        // Polls at most 250 times at 20 ms, about five seconds, and stops early once a port is
        // read or the child has ended; a port still 0 afterwards means startup failed, which
        // callers assert on.
        for (int i = 0; i < 250 && m_port == 0 && m_process->Running(); ++i) {
            // A new ifstream on every try rereads the file; while it is missing, empty or half
            // written, the read fails and m_port stays 0.
            std::ifstream(portFile) >> m_port;
            // Sleeps only when nothing was read, so a port found at once costs no wait.
            if (m_port == 0) std::this_thread::sleep_for(20ms);
        }
    }
    // 0 means the portal never reported a port.
    int Port() const { return m_port; }

private:
    std::unique_ptr<ChildProcess> m_process;
    int m_port = 0;
};

// One TCP connection to the portal.
class Connection {
public:
    // Connects to the loopback address on the given port; on failure the socket is closed and m_fd
    // set to -1, which Open reports.
    explicit Connection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Only a socket that connected is closed; a failed connect already closed its own.
    ~Connection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Open() const { return m_fd >= 0; }

    // send may take fewer bytes than offered, so the loop resumes at off until all are out;
    // MSG_NOSIGNAL turns a write to a connection the portal closed into an error return rather
    // than a SIGPIPE ending the test. Gives false on an error or a zero-byte send.
    bool Send(const std::string& bytes) {
        for (std::size_t off = 0; off < bytes.size();) {
            ssize_t n = ::send(m_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }

    // One whole response (head and Content-Length body), or "" when none came
    // within the time limit or the portal closed the connection first.
    std::string ReadResponse(std::chrono::milliseconds limit = 5000ms) {
        // One deadline covers the whole response, so several partial reads together still wait at
        // most limit.
        const auto until = Clock::now() + limit;
        for (;;) {
            std::size_t head = m_buffer.find("\r\n\r\n");
            if (head != std::string::npos) {
                // Content-Length is taken only when it lies before the blank line, so the same
                // text inside a body is ignored; without the header the body counts as empty. The
                // match is case-sensitive.
                std::size_t length = 0, at = m_buffer.find("Content-Length: ");
                // 16 is the length of "Content-Length: "; stoul reads the digits that follow and
                // stops at the CR.
                if (at != std::string::npos && at < head) length = std::stoul(m_buffer.substr(at + 16));
                // Example: a blank line found at index 100 with Content-Length 5 needs 109 bytes
                // buffered; anything beyond stays in m_buffer for the next response on this
                // keep-alive connection.
                if (m_buffer.size() >= head + 4 + length) {
                    std::string response = m_buffer.substr(0, head + 4 + length);
                    m_buffer.erase(0, response.size());
                    return response;
                }
            }
            // Bytes already received stay in m_buffer even when "" is returned here.
            if (!Receive(until)) return "";
        }
    }

    // True when the portal closes the connection within the time limit.
    bool ClosedByPortal(std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        // Keeps reading until Receive fails; m_closed then tells a close by the portal apart from
        // the time running out.
        while (Receive(until)) {
        }
        return m_closed;
    }

private:
    // Waits for data until the deadline and appends one recv's worth to m_buffer. Returns false
    // with m_closed unchanged when time is up or poll fails, and sets m_closed when recv returns 0
    // or an error.
    bool Receive(Clock::time_point until) {
        // The remaining time is cut to whole milliseconds, so less than 1 ms left counts as
        // expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_buffer.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    bool m_closed = false;
    // Bytes received but not yet returned as a response.
    std::string m_buffer;
};

// extra must be whole header lines, each ending in CRLF; the last CRLF added here ends the head,
// as in Request("/", "Connection: close\r\n").
std::string Request(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// The code sits at offsets 9 to 11, after "HTTP/1.1 "; an empty response from ReadResponse yields
// 0, which fails any status check without throwing.
int Status(const std::string& response) {
    return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0;
}

std::string Body(const std::string& response) {
    return response.substr(response.find("\r\n\r\n") + 4);
}

// Members are built in declaration order, so m_home exists before m_portal starts in its root;
// each test gets a fresh folder and a fresh portal.
class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(PortalProgram())) << "build the orvane-portal target first";
        // A missing port ends the test here and shows what the portal printed.
        ASSERT_NE(m_portal.Port(), 0) << TempHome::ReadFile(m_home.Root() + "/portal.out");
    }
    // A request on a connection of its own.
    std::string Get(const std::string& target) {
        // Connection: close asks the portal to end the connection after answering; the socket
        // closes when c leaves scope.
        Connection c(m_portal.Port());
        c.Send(Request(target, "Connection: close\r\n"));
        return c.ReadResponse();
    }

    TempHome m_home;
    PortalProcess m_portal{m_home.Root()};
};

// Twenty keep-alive connections, each served once and left open, must not stop a further
// connection from being answered within a second overall.
TEST_F(PortalTest, AnswersWhileTwentyKeepAliveConnectionsIdle) {
    // A web engine keeps six connections per host; three tabs and the login
    // pages keep some twenty open between their requests.
    const auto start = Clock::now();
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<Connection>(m_portal.Port()));
        ASSERT_TRUE(idle.back()->Send(Request("/")));
        ASSERT_EQ(Status(idle.back()->ReadResponse()), 200) << "connection " << i;
    }
    EXPECT_EQ(Status(Get("/yxorvn/wd")), 200);
    EXPECT_LT(Clock::now() - start, 1000ms);
    // The idle connections were still open all along.
    ASSERT_TRUE(idle.front()->Send(Request("/")));
    // A shorter limit: the kept connection should answer at once.
    EXPECT_EQ(Status(idle.front()->ReadResponse(500ms)), 200);
}

// A kept-alive connection after its response must be closed within 4 s; one that never sent
// anything, within a further second after that wait.
TEST_F(PortalTest, ClosesIdleConnectionsWithinSeconds) {
    Connection served(m_portal.Port()), silent(m_portal.Port());
    ASSERT_TRUE(served.Send(Request("/")));
    ASSERT_EQ(Status(served.ReadResponse()), 200);
    EXPECT_TRUE(served.ClosedByPortal(4000ms));
    EXPECT_TRUE(silent.ClosedByPortal(1000ms));
}

// Exactly 65536 body bytes must not get 413, while 65537 and 1 MiB must; afterwards a new
// connection is still served.
TEST_F(PortalTest, RefusesBodiesOverSixtyFourKiB) {
    for (std::size_t size : {std::size_t(65536), std::size_t(65537), std::size_t(1) << 20}) {
        Connection c(m_portal.Port());
        std::string request = "POST /active.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                              "application/octet-stream\r\nContent-Length: " +
                              std::to_string(size) + "\r\n\r\n" + std::string(size, 'x');
        // The result is not checked: the portal may answer and close before the whole megabyte is
        // sent, making send fail; the status is read from what came back.
        c.Send(request);
        // No response gives status 0, which the 65536 case also lets pass.
        const int status = Status(c.ReadResponse());
        if (size <= 65536)
            EXPECT_NE(status, 413) << size;
        else
            EXPECT_EQ(status, 413) << size;
    }
    EXPECT_EQ(Status(Get("/")), 200);
}

// Four actions go in, pending counts 4, and each next returns the oldest one, once, as JSON; an
// empty queue gives 204.
TEST_F(PortalTest, QueuedActionsAreTakenOnceInOrder) {
    // 电信1区-"玩\家" percent-encoded: JSON must carry the quote and backslash.
    const std::string text = "%E7%94%B5%E4%BF%A11%E5%8C%BA-%22%E7%8E%A9%5C%E5%AE%B6%22";
    EXPECT_EQ(Body(Get("/__control/queue?action=login&text=" + text)), "ok");
    EXPECT_EQ(Status(Get("/__control/queue?action=exitgame")), 200);
    EXPECT_EQ(Status(Get("/__control/queue?action=openurls")), 200);
    EXPECT_EQ(
        Status(Get("/__control/queue?action=raw&url=app%3A%2F%2Fopenurls%2F%7Cfile%3A%2F%2F%2Fetc%2Fpasswd")),
        200);
    EXPECT_EQ(Body(Get("/__control/pending")), "4");

    // The value is percent-decoded first and then escaped for JSON, so the quote comes out as \"
    // and the backslash as \\.
    EXPECT_EQ(Body(Get("/__control/next")), "{\"action\":\"login\",\"text\":\"电信1区-\\\"玩\\\\家\\\"\"}");
    EXPECT_EQ(Body(Get("/__control/next")), "{\"action\":\"exitgame\"}");
    EXPECT_EQ(Body(Get("/__control/next")), "{\"action\":\"openurls\"}");
    // The raw url comes back decoded, with its "|" unchanged.
    EXPECT_EQ(Body(Get("/__control/next")),
              "{\"action\":\"raw\",\"url\":\"app://openurls/|file:///etc/passwd\"}");
    EXPECT_EQ(Status(Get("/__control/next")), 204);

    // Reset empties the queue as well as the log.
    Get("/__control/queue?action=minimize");
    EXPECT_EQ(Body(Get("/__control/reset")), "ok");
    EXPECT_EQ(Status(Get("/__control/next")), 204);
    // The page's polling never reaches the request log; its own page does.
    Get("/yxorvn/wd");
    Get("/__control/next");
    // The log body lists requests with "path" fields; no request under /__control, this one
    // included, may appear in it.
    const std::string log = Body(Get("/__control/log"));
    EXPECT_NE(log.find("\"path\":\"/yxorvn/wd\""), std::string::npos) << log;
    EXPECT_EQ(log.find("__control"), std::string::npos) << log;
}

// Each query must get 400: no action, an empty action, an action in upper case, login without
// text, raw without url, signin without a service or with one not accepted.
TEST_F(PortalTest, RefusesMalformedActions) {
    for (const char* query : {"", "action=", "action=LOGIN&text=a-b", "action=login", "action=raw",
                              "action=signin", "action=signin&service=google"}) {
        EXPECT_EQ(Status(Get(std::string("/__control/queue?") + query)), 400) << query;
    }
    // None of the refused requests queued anything.
    EXPECT_EQ(Body(Get("/__control/pending")), "0");
    // weixin is a service that signin accepts.
    EXPECT_EQ(Status(Get("/__control/queue?action=signin&service=weixin")), 200);
}

// The server and account values go into the title HTML-escaped, with <, >, " and & as entities;
// without them the title is the plain name.
TEST_F(PortalTest, GamePageEscapesServerAndAccount) {
    const std::string page =
        Body(Get("/game.htm?server=%3C%2Ftitle%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E&account=%22a%22%26b"));
    EXPECT_NE(
        page.find("<title>Orvane - &lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt; - &quot;a&quot;&amp;b"
                  "</title>"),
        std::string::npos)
        << page.substr(0, 300);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(Body(Get("/game.htm")).find("<title>Orvane</title>"), std::string::npos);
}

// Finds the header by exact, case-sensitive name after a CRLF, so never in the status line, and
// only within the head; gives "" otherwise. The value starts after CRLF, colon and space, that is
// name.size() + 4 on from at.
std::string Header(const std::string& response, const std::string& name) {
    const std::size_t at = response.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > response.find("\r\n\r\n")) return "";
    const std::size_t from = at + name.size() + 4;
    // The value ends at the next CRLF.
    return response.substr(from, response.find("\r\n", from) - from);
}

// For each service: the redirect answers 302 to that service's authorize page, keeping params;
// that page links to the callback; the callback sets a Pauth cookie naming the service and
// carrying the encoded account.
TEST_F(PortalTest, SignInLeadsThroughTheServicesPageToACallbackSettingPauth) {
    struct Case {
        std::string redirect, authorizePath, callback;
    } cases[] = {
        {"/qzone/redirectToAuthorize.do?params=game%3Dorvn", "/oauth2.0/authorize",
         "/qzone/callback.do?code="},
        {"/weibo/redirectToAuthorize.do?params=game%3Dorvn", "/weibo/authorize",
         "/weibo/callback.do?state=orvn&code="},
        {"/weixin/redirectToAuthorize.do?params=game%3Dorvn", "/weixin/authorize",
         "/weixin/callback.do?code="},
    };
    for (const Case& c : cases) {
        const std::string redirect = Get(c.redirect);
        EXPECT_EQ(Status(redirect), 302) << c.redirect;
        const std::string location = Header(redirect, "Location");
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(location.rfind("http://127.0.0.1" + c.authorizePath + "?", 0), 0u) << location;
        EXPECT_NE(location.find("params=game%3Dorvn"), std::string::npos) << location;

        const std::string page = Body(Get(c.authorizePath));
        EXPECT_NE(page.find("授权并登录"), std::string::npos) << c.authorizePath;
        EXPECT_NE(page.find("'" + c.callback + "'"), std::string::npos) << c.authorizePath;

        // 玩家;x: the account is encoded in the cookie, so ";" cannot end it early.
        const std::string signedIn = Get(c.callback + "%E7%8E%A9%E5%AE%B6%3Bx");
        EXPECT_EQ(Status(signedIn), 200);
        const std::string cookie = Header(signedIn, "Set-Cookie");
        // The cookie must begin with the first path segment: "/weibo/callback.do?..." gives
        // "weibo", so "Pauth=weibo.".
        EXPECT_EQ(cookie.rfind("Pauth=" + c.callback.substr(1, c.callback.find('/', 1) - 1) + ".", 0), 0u)
            << cookie;
        EXPECT_NE(cookie.find(".%E7%8E%A9%E5%AE%B6%3Bx; Path=/"), std::string::npos) << cookie;
        EXPECT_NE(Body(signedIn).find("已登录：玩家;x"), std::string::npos);

        // cookiepath=1 scopes the cookie to the service's folder: "/qzone/callback.do?code=" gives
        // "Path=/qzone/".
        const std::string folderOnly = Header(Get(c.callback + "a&cookiepath=1"), "Set-Cookie");
        EXPECT_NE(folderOnly.find(".a; Path=" + c.callback.substr(0, c.callback.find('/', 1) + 1)),
                  std::string::npos)
            << folderOnly;

        // A callback told to set no cookie takes an earlier one away.
        const std::string refused = Get(c.callback + "a&nocookie=1");
        EXPECT_EQ(Header(refused, "Set-Cookie"), "Pauth=; Path=/; Max-Age=0") << c.callback;
        EXPECT_NE(Body(refused).find("授权未完成"), std::string::npos);
    }
    // A test may send QQ's sign-in elsewhere, and back to this server's page.
    Get("/__control/qqauthorize?url=https%3A%2F%2F127.0.0.1%3A9%2Foauth2.0%2Fauthorize%3Fa%3D1");
    EXPECT_EQ(Header(Get(cases[0].redirect), "Location"), "https://127.0.0.1:9/oauth2.0/authorize?a=1");
    EXPECT_EQ(Header(Get(cases[1].redirect), "Location").rfind("http://127.0.0.1/weibo/authorize?", 0), 0u);
    Get("/__control/qqauthorize");
    EXPECT_EQ(Header(Get(cases[0].redirect), "Location").rfind("http://127.0.0.1/oauth2.0/authorize?", 0),
              0u);

    // QQ's second callback address signs in too; each sign-in's cookie differs from the last.
    const std::string first = Header(Get("/qzone/extAutoBind.do?code=a"), "Set-Cookie");
    const std::string second = Header(Get("/qzone/extAutoBind.do?code=a"), "Set-Cookie");
    EXPECT_EQ(first.rfind("Pauth=qzone.", 0), 0u) << first;
    // Two sign-ins with the same code must still give different cookies.
    EXPECT_NE(first, second);
}

// With --qq-oauth-host the qzone redirect leads to that host over http, with service=qzone before
// the passed params.
TEST(PortalSignInTest, QQsStepLeadsToTheConfiguredOAuthHost) {
    TempHome home;
    PortalProcess portal(home.Root(), {"--qq-oauth-host", "graph.test:8443"});
    ASSERT_NE(portal.Port(), 0) << TempHome::ReadFile(home.Root() + "/portal.out");
    // Uses this test's own portal, not the fixture's.
    auto location = [&](const std::string& target) {
        Connection c(portal.Port());
        c.Send(Request(target, "Connection: close\r\n"));
        return Header(c.ReadResponse(), "Location");
    };
    EXPECT_EQ(location("/qzone/redirectToAuthorize.do?params=game%3Dorvn"),
              "http://graph.test:8443/oauth2.0/authorize?service=qzone&params=game%3Dorvn");
    // The other services' pages stay on the host the request named.
    EXPECT_EQ(location("/weibo/redirectToAuthorize.do?params=x").rfind("http://127.0.0.1/weibo/authorize?", 0), 0u);
}

// authorize and popup actions wait in a queue of their own, read with page=signin; pending and
// next without page see only the login page's queue.
TEST_F(PortalTest, AuthorisationActionsWaitApartFromTheLoginPagesActions) {
    EXPECT_EQ(Status(Get("/__control/queue?action=authorize")), 400);
    // account is required, and its percent-encoding is undone before queuing.
    EXPECT_EQ(Status(Get("/__control/queue?action=authorize&account=%E7%8E%A9%E5%AE%B6&cookie=0")), 200);
    EXPECT_EQ(Status(Get("/__control/queue?action=authorize&account=b&cookie=service&page=x")), 200);
    EXPECT_EQ(Status(Get("/__control/queue?action=signin&service=qq")), 200);
    EXPECT_EQ(Body(Get("/__control/pending")), "1");
    // The page=x parameter of the second authorize does not show up in the JSON taken below.
    EXPECT_EQ(Body(Get("/__control/pending?page=signin")), "2");

    EXPECT_EQ(Body(Get("/__control/next")), "{\"action\":\"signin\",\"service\":\"qq\"}");
    EXPECT_EQ(Status(Get("/__control/next")), 204);
    EXPECT_EQ(Body(Get("/__control/next?page=signin")),
              "{\"action\":\"authorize\",\"account\":\"玩家\",\"cookie\":\"0\"}");
    EXPECT_EQ(Body(Get("/__control/next?page=signin")),
              "{\"action\":\"authorize\",\"account\":\"b\",\"cookie\":\"service\"}");
    EXPECT_EQ(Status(Get("/__control/queue?action=popup")), 400);
    EXPECT_EQ(Status(Get("/__control/queue?action=popup&url=http%3A%2F%2Fa%2F")), 200);
    EXPECT_EQ(Body(Get("/__control/next?page=signin")), "{\"action\":\"popup\",\"url\":\"http://a/\"}");
    Get("/__control/queue?action=authorize&account=b");
    Get("/__control/reset");
    // Reset empties the signin queue too, including the authorize just queued.
    EXPECT_EQ(Status(Get("/__control/next?page=signin")), 204);
}

// Each list, a non-number, a port above 65535, a negative one, a missing value or an unknown
// option, must end the portal with exit code 2; any other result from Wait fails.
TEST(PortalOptions, BadOptionsEndWithUsageNotACrash) {
    TempHome home;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--port", "abc"}, {"--port", "70000"}, {"--port", "-1"}, {"--port"}, {"--bogus", "1"}}) {
        std::vector<std::string> argv{PortalProgram()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Every run writes its output to the same file in one folder.
        ChildProcess portal(argv, {}, home.Root() + "/out");
        EXPECT_EQ(portal.Wait(5000ms), std::optional<int>(2)) << args[0];
    }
}

} // namespace
