// The update progress dialog and the replacement of the program file, offscreen,
// against a local server.
#include "update/PrgsDlg.h"
#include "core/Download.h"
#include "core/PortalConfig.h"
#include "platform/StartProcess.h"
#include "skin/BtnEx.h"
#include "skin/ImgProgress.h"
#include "support/RawHttpServer.h"
#include "support/TempHome.h"
#include "update/ReplaceProgram.h"
#include "update/VersionKey.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a raw HTTP reply. A nonzero announced value overrides Content-Length, so the body can be
// shorter than promised, e.g. 1000 bytes sent under a header of 4000.
std::string Answer(const std::string& status, const std::string& body, std::size_t announced = 0) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Length: " + std::to_string(announced ? announced : body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string Body(std::size_t n) {
    // The body cycles through 23 letters, so a truncated or shifted copy differs from the
    // original.
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + i % 23);
    return s;
}

// True while some descriptor of this process has the file open.
bool OpenHere(const std::string& path) {
    // Each entry in /proc/self/fd links to what that descriptor has open. An unreadable link sets
    // ec and yields an empty path, which matches no file.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec) == path) return true;
    }
    return false;
}

class PrgsDlgTest : public ::testing::Test {
protected:
    // Each test gets its own temporary home, and the download target is NewOrvn.exe inside it.
    void SetUp() override { path = home.Root() + "/NewOrvn.exe"; }
    // The dialog's download, with the local server's address among the allowed domains.
    static void Allow(CPrgsDlg& dlg) { dlg.m_allowDomains = kAllowDomains; }
    static inline const std::array<std::string, 3> kAllowDomains = {"127.0.0.1", "6182yx.com",
                                                                    "6182orvane.com"};
    static std::string Address(int port) {
        return "http://127.0.0.1:" + std::to_string(port) + "/NewOrvn.exe";
    }

    TempHome home;
    std::string path;
};

// The host is elsewhere.example and the allowed domain appears only in the path. The dialog ends
// with IDCANCEL within two seconds, without sending any request or creating the file.
TEST_F(PrgsDlgTest, RefusedAddressOpensAndEndsAtOnce) {
    RawHttpServer server(Answer("200 OK", "x"));
    CPrgsDlg dlg;
    dlg.m_url = "http://elsewhere.example/6182yx.com/x";
    dlg.m_path = path;
    Allow(dlg);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dlg.DoModal(), CDlgEx::IDCANCEL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(fs::exists(path));
    // What was shown: the skinned, topmost dialog with its bar from the two pictures.
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("版本更新中..."));
    EXPECT_EQ(dlg.size(), QSize(422, 115));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg.m_progress->size(), QSize(390, 21));
    ASSERT_NE(dlg.m_btnClose, nullptr);
    EXPECT_EQ(dlg.m_btnMin, nullptr);
    EXPECT_EQ(dlg.m_btnMax, nullptr);
}

// The server sends 512 of 1000 bytes, pauses 300 ms, then sends the rest, so the bar shows 512 /
// 1000 truncated to 51 and then 100. Return arrives at 150 ms, inside the pause, yet the dialog
// still ends with IDOK after the whole body.
TEST_F(PrgsDlgTest, BarFollowsTheBodyAndEnterDoesNothing) {
    const std::string body = Body(1000);
    RawHttpServer server(Answer("200 OK", body));
    server.SetPace(512, 300ms); // 512 bytes, then the other 488
    CPrgsDlg dlg;
    dlg.m_url = Address(server.Port());
    dlg.m_path = path;
    Allow(dlg);
    std::vector<int> shown;
    QObject::connect(dlg.m_progress, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
    QTimer::singleShot(150, &dlg, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &enter);
    });
    EXPECT_EQ(dlg.DoModal(), CDlgEx::IDOK);
    EXPECT_EQ(shown, (std::vector<int>{51, 100}));
    EXPECT_EQ(TempHome::ReadFile(path), body);
    // When DoModal returns, the download's work has completed rather than still running.
    EXPECT_TRUE(dlg.m_download.isFinished());
}

TEST_F(PrgsDlgTest, ShortBodyEndsWithCancel) {
    // Content-Length promises 4000 bytes but only 1000 arrive before the connection closes, and
    // the dialog reports that as IDCANCEL.
    RawHttpServer server(Answer("200 OK", Body(1000), 4000));
    CPrgsDlg dlg;
    dlg.m_url = Address(server.Port());
    dlg.m_path = path;
    Allow(dlg);
    EXPECT_EQ(dlg.DoModal(), CDlgEx::IDCANCEL);
}

TEST_F(PrgsDlgTest, CancelStopsTheTransferAndWaitsForTheWork) {
    // A server that takes the connection into its backlog and never answers.
    int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With a zeroed address the port is 0, so bind picks a free loopback port, which getsockname
    // reads back. listen completes connections into the backlog, and because nothing accepts or
    // answers, the request waits for a reply that never comes.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    // And one that sends its body slowly.
    RawHttpServer slow(Answer("200 OK", Body(100000)));
    // At 100 bytes per 100 ms, the 100000-byte body would take far longer than the test runs, so
    // the cancel at 600 ms lands mid-body.
    slow.SetPace(100, 100ms);

    struct Case {
        const char* name;
        int port;
        bool closeButton; // else Esc
        bool fileWritten;
    };
    const Case cases[] = {
        {"before the answer, close button", ntohs(a.sin_port), true, false},
        {"during the body, Esc", slow.Port(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file so fileWritten reflects this case alone.
        fs::remove(path);
        CPrgsDlg dlg;
        dlg.m_url = Address(c.port);
        dlg.m_path = path;
        Allow(dlg);
        std::chrono::steady_clock::time_point asked;
        // The cancel is requested 600 ms in, from the dialog's own event loop, and its time is
        // noted to bound how long DoModal takes to return.
        QTimer::singleShot(600, &dlg, [&] {
            asked = std::chrono::steady_clock::now();
            if (c.closeButton) {
                dlg.m_btnClose->click();
            } else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&dlg, &esc);
            }
        });
        EXPECT_EQ(dlg.DoModal(), CDlgEx::IDCANCEL);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
        // The download being finished shows the dialog waited for its work before returning.
        EXPECT_TRUE(dlg.m_download.isFinished());
        // The file exists only when body bytes had arrived; the silent server never gets that far.
        EXPECT_EQ(fs::exists(path), c.fileWritten);
        EXPECT_FALSE(OpenHere(path)); // the partial file is closed
    }
    ::close(silent);
}

// The key names the MD5 of the 3000-byte body and a version. The file written to compute that MD5
// is removed, so only a download can recreate it.
TEST_F(PrgsDlgTest, ReplaceProgramSwapsOnlyTheFileItsKeyNames) {
    const std::string body = Body(3000);
    TempHome::WriteFile(path, body);
    const std::string md5 = FileMd5Hex(path).value_or("");
    ASSERT_FALSE(md5.empty());
    fs::remove(path);
    const std::string key = LocalVersionKey(md5, "3.0.0.1");
    const std::string program = home.Root() + "/quillet3", old = home.Root() + "/OldOrvn.exe";

    using R = ReplaceOutcome;
    struct Case {
        const char* name;
        std::string answer;
        std::string key;
        bool refusedAddress;
        ReplaceOutcome outcome; // Refused: the whole file arrived, and was not put in place
    };
    const Case cases[] = {
        {"the published file", Answer("200 OK", body), key, false, R::Replaced},
        {"key of another file", Answer("200 OK", body), LocalVersionKey(std::string(32, 'e'), "3.0.0.1"),
         false, R::Refused},
        {"no key", Answer("200 OK", body), "", false, R::Refused},
        {"500 with an error page", Answer("500 Internal Server Error", "<html>error</html>"), key, false,
         R::NoDownload},
        {"short body", Answer("200 OK", body.substr(0, 2000), 3000), key, false, R::NoDownload},
        {"refused address", Answer("200 OK", body), key, true, R::NoDownload},
    };
    // Each case restores the program to "old program" with mode 0755 and removes OldOrvn.exe, so
    // every check starts from the same state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(old);
        TempHome::WriteFile(program, "old program");
        fs::permissions(program, fs::perms(0755));
        UpdateContext context;
        context.programPath = program;
        context.portal.allowDomains = kAllowDomains;
        RawHttpServer server(c.answer);
        const std::string address =
            c.refusedAddress ? "http://elsewhere.example/6182yx.com/x" : Address(server.Port());
        // Only the matching key replaces the program. A key for other content, or no key, refuses
        // a completed download, while an error status, a short body or a refused address gives
        // NoDownload.
        EXPECT_EQ(ReplaceProgram(address, c.key, context), c.outcome);
        const bool swapped = c.outcome == R::Replaced;
        // After a swap the program holds the body, keeps mode 0755 and OldOrvn.exe exists;
        // otherwise the program is untouched and no OldOrvn.exe appears.
        EXPECT_EQ(TempHome::ReadFile(program), swapped ? body : "old program");
        EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0755));
        EXPECT_EQ(fs::exists(old), swapped);
        EXPECT_FALSE(fs::exists(path)); // the download never stays behind
    }
}

} // namespace
