// A game-tab process ("/newgm") against a stand-in main window of the test's own:
// an X window with an endpoint that answers the login hand-off. The login page is
// a page of the test, served on 127.0.0.1, that drives the process through "app:"
// addresses as the portal's page does.
#include "e2e/PageServer.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "support/DesktopSuite.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace {

using namespace std::chrono_literals;
const std::string kLauncher = std::string(ORVANE_BUILD_DIR) + "/quillet3";

// Where things lie on the test's login page (page coordinates).
constexpr int kButtonX = 740, kButtonY = 425; // the login button's centre
constexpr int kKeyedX = 200, kKeyedY = 300;   // magenta: the background shows
constexpr int kPanelX = 600, kPanelY = 230;   // the page's own panel
constexpr QRgb kPanelColour = 0xFFF0F0E8;

// A 1483x759 page, magenta but for a panel with a login button that sends
// `loginText`; after the load, `commands` are navigated to one by one, 300 ms apart.
std::string LoginPage(const std::string& loginText, const std::vector<std::string>& commands = {}) {
    std::string list;
    for (const auto& c : commands)
        list += (list.empty() ? "" : ",") + std::string("'") + c + "'";
    std::string body = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: #ff00ff; width: 1483px; height: 759px; overflow: hidden; }
#panel { position: absolute; left: 560px; top: 200px; width: 360px; height: 300px; background: #f0f0e8; }
#login { position: absolute; left: 60px; top: 200px; width: 240px; height: 50px; background: #3060c0; }
</style></head><body><div id="panel"><div id="login"
 onclick="location.href = 'app://loadgame/' + encodeURIComponent(')" +
                       loginText + R"(') + '|http://127.0.0.1:1/game?a=1|2'"></div></div>
<script>
var commands = [)" + list +
                       R"(];
function next() { if (commands.length) { location.href = commands.shift(); setTimeout(next, 300); } }
window.addEventListener('load', function () { setTimeout(next, 500); });
</script></body></html>)";
    return body;
}

// The main window as a game-tab process sees it: an X window and its endpoint.
class StandInMainWindow {
public:
    explicit StandInMainWindow(bool acceptLogins) : m_accept(acceptLogins) {
        m_window.setTitle(QStringLiteral("stand-in main window"));
        m_window.setGeometry(20, 20, 300, 200);
        m_window.show();
        m_id = m_window.winId();
        m_endpoint = std::make_unique<ipc::Endpoint>(m_id, [this](const ipc::Message& m) -> std::int64_t {
            received.push_back(m);
            return m.id == WM_COPYDATA && m_accept ? 1 : 0;
        });
    }
    ipc::WindowId Id() const { return m_id; }
    bool Listening() const { return m_endpoint->IsListening(); }
    std::vector<ipc::Message> Received(std::uint32_t id) const {
        std::vector<ipc::Message> r;
        for (const auto& m : received)
            if (m.id == id) r.push_back(m);
        return r;
    }
    std::vector<ipc::Message> received;

private:
    bool m_accept;
    QWindow m_window;
    ipc::WindowId m_id = 0;
    std::unique_ptr<ipc::Endpoint> m_endpoint;
};

// Waits while the test's own windows and endpoint keep working.
template <typename Pred> bool WaitFor(Pred done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class LoginTest : public DesktopSuite {
protected:
    static void SetUpTestSuite() {
        DesktopSuite::SetUpTestSuite();
        ::setenv("DISPLAY", desktop->Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "e2e-tests";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app; // before its X server goes
        DesktopSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_FALSE(desktop->Display().empty()) << "Xvfb did not start";
        ASSERT_NE(portal->Port(), 0) << "the portal did not start";
        home = std::make_unique<LauncherHome>(*desktop, *portal);
        // The login page comes from the test's server; the rest from the portal.
        const std::string ini = home->Home().Root() + "/Portal.ini";
        std::string text = TempHome::ReadFile(ini);
        const std::size_t at = text.find("UserHost=");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, text.find('\n', at) - at, "UserHost=127.0.0.1:" + std::to_string(server.Port()));
        TempHome::WriteFile(ini, text);
        // The endpoints of the stand-in and of the tab process meet in one folder.
        ::setenv("XDG_RUNTIME_DIR", home->Env().at("XDG_RUNTIME_DIR").c_str(), 1);
    }
    std::unique_ptr<ChildProcess> StartTab(ipc::WindowId mainWindow, int tabs) {
        auto env = home->Env();
        env["QT_LOGGING_RULES"] = "orvane.web.debug=true"; // the test reads what the page asked for
        return std::make_unique<ChildProcess>(std::vector<std::string>{kLauncher, "/newgm",
                                                                       "/" + std::to_string(mainWindow),
                                                                       "/" + std::to_string(tabs)},
                                              env, home->Home().Root() + "/launcher.out");
    }
    std::string Log() const { return TempHome::ReadFile(home->Home().Root() + "/launcher.out"); }
    // The background (and the page over it): visible windows of the image's size.
    std::vector<Desktop::Geometry> LoginWindows() const {
        std::vector<Desktop::Geometry> found;
        for (const auto& id : desktop->Windows("^6182Orvane$")) {
            Desktop::Geometry g = desktop->WindowGeometry(id);
            if (g.w == 1483 && g.h == 759) found.push_back(g);
        }
        return found;
    }
    std::optional<Desktop::Geometry> LoginWindow() const {
        auto found = LoginWindows();
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    std::optional<std::string> MessageBoxWindow() const {
        for (const auto& id : desktop->Windows("^6182Orvane$"))
            if (desktop->WindowGeometry(id).w < 1000) return id;
        return std::nullopt;
    }
    // (No "--sync": it waits for a move that never comes when the pointer is there already.)
    void Click(int x, int y) const {
        desktop->Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
    }
    // Waits for the page to show (its panel over the background) and returns
    // where the background lies.
    Desktop::Geometry WaitForLoginPage() {
        Desktop::Geometry at;
        EXPECT_TRUE(WaitFor(
            [&] {
                auto g = LoginWindow();
                if (!g) return false;
                at = *g;
                return ScreenPixel(at.x + kPanelX, at.y + kPanelY) == kPanelColour;
            },
            30s))
            << Log();
        return at;
    }
    QRgb ScreenPixel(int x, int y) const {
        const std::string shot = home->Home().Root() + "/shot.png";
        desktop->Screenshot(shot);
        QImage image(QString::fromStdString(shot));
        std::filesystem::copy_file(shot, "/tmp/lt-shot.png",
                                   std::filesystem::copy_options::overwrite_existing);
        return image.isNull() ? 0 : image.pixel(x, y) | 0xFF000000u;
    }

    static QGuiApplication* app;
    PageServer server;
    std::unique_ptr<LauncherHome> home;
};
QGuiApplication* LoginTest::app = nullptr;

bool IsCloseRequest(const ipc::Message& m) {
    const auto close = ipc::CloseRequest::From(m);
    return close && close->fromLauncher;
}

TEST_F(LoginTest, PageOverSkinnedBackgroundHandsAcceptedLoginToMainWindow) {
    server.Serve("/yxorvn/wd", LoginPage("电信1区-玩家"));
    StandInMainWindow main(true);
    ASSERT_TRUE(main.Listening());
    auto tab = StartTab(main.Id(), 0);
    Desktop::Geometry at = WaitForLoginPage();

    // For a person to look at: build/e2e-shots/login-page.png.
    std::filesystem::create_directories(std::string(ORVANE_BUILD_DIR) + "/e2e-shots");
    desktop->Screenshot(std::string(ORVANE_BUILD_DIR) + "/e2e-shots/login-page.png");
    // Magenta shows the background's own pixel there.
    QImage background(QStringLiteral(ORVANE_SOURCE_DIR "/src/res/png/129.png"));
    ASSERT_FALSE(background.isNull());
    EXPECT_EQ(ScreenPixel(at.x + kKeyedX, at.y + kKeyedY), background.pixel(kKeyedX, kKeyedY) | 0xFF000000u);

    // A press on the see-through part reaches the background, which moves with the
    // mouse, and the page follows it. (The window manager keeps the bottom edge on
    // the screen: the background is 759 of 800 pixels high.)
    const int startX = at.x + kKeyedX, startY = at.y + kKeyedY;
    desktop->Xdo("mousemove " + std::to_string(startX) + " " + std::to_string(startY) +
                 " sleep 0.2 mousedown 1");
    // The window manager takes the move over from where the pointer is when the
    // press reaches the launcher: a busy machine must not lose the first steps.
    std::this_thread::sleep_for(500ms);
    for (int step = 1; step <= 5; ++step)
        desktop->Xdo("mousemove " + std::to_string(startX + 8 * step) + " " +
                     std::to_string(startY + 2 * step) + " sleep 0.05");
    desktop->Xdo("sleep 0.2 mouseup 1");
    EXPECT_TRUE(WaitFor(
        [&] {
            auto windows = LoginWindows();
            return windows.size() == 2 && std::all_of(windows.begin(), windows.end(), [&](const auto& g) {
                       return g.x == at.x + 40 && g.y == at.y + 10;
                   });
        },
        5s))
        << [&] {
               std::string where;
               for (const auto& g : LoginWindows())
                   where += std::to_string(g.x) + "," + std::to_string(g.y) + " ";
               return where + "from " + std::to_string(at.x) + "," + std::to_string(at.y);
           }();
    at.x += 40;
    at.y += 10;

    Click(at.x + kButtonX, at.y + kButtonY);
    ASSERT_TRUE(WaitFor([&] { return !main.Received(WM_COPYDATA).empty(); }, 20s)) << Log();
    auto handOff = main.Received(WM_COPYDATA);
    ASSERT_EQ(handOff.size(), 1u);
    EXPECT_EQ(handOff[0].text, "电信1区-玩家"); // decoded from the page's percent-encoding
    // The login is done: the process goes on to its game window (or, without one, ends).
    EXPECT_TRUE(WaitFor(
        [&] { return !LoginWindow() && (!tab->Running() || !main.Received(UM_GAMEWND).empty()); }, 20s))
        << Log();
    if (!tab->Running()) {
        EXPECT_EQ(tab->Wait(0ms), 0);
    }
    for (const auto& m : main.Received(WM_SYSCOMMAND))
        EXPECT_FALSE(IsCloseRequest(m)) << "an accepted login must not close the tab";
}

TEST_F(LoginTest, RefusedLoginShowsTheMessageThenClosesTheTab) {
    server.Serve("/yxorvn/wd", LoginPage("网通》一区二区三区-玩家"));
    StandInMainWindow main(false);
    ASSERT_TRUE(main.Listening());
    auto tab = StartTab(main.Id(), 1);
    Desktop::Geometry at = WaitForLoginPage();
    Click(at.x + kButtonX, at.y + kButtonY);

    std::string box;
    ASSERT_TRUE(WaitFor(
        [&] {
            auto id = MessageBoxWindow();
            if (id) box = *id;
            return id.has_value();
        },
        20s))
        << Log();
    ASSERT_EQ(main.Received(WM_COPYDATA).size(), 1u);
    EXPECT_EQ(main.Received(WM_COPYDATA)[0].text,
              "网通》一区二区三区-玩家"); // the label keeps the whole name
    EXPECT_NE(Log().find("账号 玩家 已在 一区二区 登录，同一账号不能在一服重复登录"), std::string::npos)
        << Log();
    EXPECT_TRUE(tab->Running()); // until the message is closed

    // The box's one button lies centred, 30 pixels above its bottom edge.
    Desktop::Geometry g = desktop->WindowGeometry(box);
    Click(g.x + g.w / 2, g.y + g.h - 30 - 11);
    ASSERT_TRUE(WaitFor([&] { return !tab->Running(); }, 20s)) << Log();
    EXPECT_EQ(tab->Wait(0ms), 0);
    EXPECT_TRUE(WaitFor([&] { return !main.Received(WM_SYSCOMMAND).empty(); }, 5s));
    ASSERT_EQ(main.Received(WM_SYSCOMMAND).size(), 1u);
    EXPECT_TRUE(IsCloseRequest(main.Received(WM_SYSCOMMAND)[0]));
}

TEST_F(LoginTest, CommandsOfTheFirstTabThenExitgame) {
    std::string tooLong; // 29 characters of 9 bytes each once escaped: 261 bytes
    for (int i = 0; i < 29; ++i)
        tooLong += "%E7%94%B5";
    server.Serve("/yxorvn/wd",
                 LoginPage("-", {"app://openurls/|file:///etc/passwd", "app://openurls/|javascript:alert(1)",
                                 "app://openurls/|http://127.0.0.1:1/news",
                                 "app://loadgame/" + tooLong + "-a|http://127.0.0.1:1/game",
                                 "app://unknown!/", "app://minimize", "app://exitgame"}));
    StandInMainWindow main(true);
    ASSERT_TRUE(main.Listening());
    auto tab = StartTab(main.Id(), 0);
    ASSERT_TRUE(WaitFor([&] { return !tab->Running(); }, 40s)) << Log();
    EXPECT_EQ(tab->Wait(0ms), 0);

    // Only the web address was opened; the local file and the script were refused.
    EXPECT_EQ(home->Opened(), "http://127.0.0.1:1/news\n");
    // The too long login text never reached the main window.
    EXPECT_TRUE(main.Received(WM_COPYDATA).empty()) << Log();
    // minimize in the first tab minimised the main window; exitgame closed the tab.
    EXPECT_NE(
        Capture("DISPLAY=" + desktop->Display() + " xprop -id " + std::to_string(main.Id()) + " WM_STATE")
            .find("Iconic"),
        std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return !main.Received(WM_SYSCOMMAND).empty(); }, 5s));
    ASSERT_EQ(main.Received(WM_SYSCOMMAND).size(), 1u);
    EXPECT_TRUE(IsCloseRequest(main.Received(WM_SYSCOMMAND)[0]));
}

TEST_F(LoginTest, LoginPageThatCouldNotLoadIsAskedForAgain) {
    server.Serve("/yxorvn/wd", LoginPage("电信1区-玩家"));
    server.Refuse(true);
    StandInMainWindow main(true);
    auto tab = StartTab(main.Id(), 0);
    // The background shows; its page, which did not come, does not.
    ASSERT_TRUE(WaitFor([&] { return LoginWindows().size() == 1; }, 30s)) << Log();
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(LoginWindows().size(), 1u);
    EXPECT_TRUE(tab->Running());
    // The user centre is back: the page comes within a few seconds, without a hand.
    server.Refuse(false);
    WaitForLoginPage();
    EXPECT_EQ(server.Count("GET /yxorvn/wd"), 1);
}

TEST_F(LoginTest, LoginPageEndsWhenItsMainWindowIsGone) {
    // A page that would log in later: by then nobody could take the login.
    server.Serve("/yxorvn/wd", LoginPage("电信1区-玩家", {}));
    auto main = std::make_unique<StandInMainWindow>(true);
    auto tab = StartTab(main->Id(), 0);
    WaitForLoginPage();
    main.reset();
    EXPECT_TRUE(WaitFor([&] { return !tab->Running(); }, 3s)) << "the login page outlived its main window";
    EXPECT_FALSE(MessageBoxWindow()) << "a message for a main window that is gone";
}

TEST_F(LoginTest, MinimizeInALaterTabEndsTheLogin) {
    server.Serve("/yxorvn/wd", LoginPage("-", {"app://minimize"}));
    StandInMainWindow main(true);
    auto tab = StartTab(main.Id(), 2);
    ASSERT_TRUE(WaitFor([&] { return !tab->Running(); }, 40s)) << Log();
    EXPECT_TRUE(WaitFor([&] { return !main.Received(WM_SYSCOMMAND).empty(); }, 5s));
    ASSERT_EQ(main.Received(WM_SYSCOMMAND).size(), 1u);
    EXPECT_TRUE(IsCloseRequest(main.Received(WM_SYSCOMMAND)[0]));
    EXPECT_EQ(
        Capture("DISPLAY=" + desktop->Display() + " xprop -id " + std::to_string(main.Id()) + " WM_STATE")
            .find("Iconic"),
        std::string::npos);
}

TEST_F(LoginTest, LoginWithAGameAddressOffTheWebIsRefusedAndThePageStays) {
    server.Serve(
        "/yxorvn/wd",
        LoginPage("-", {"app://loadgame/电信1区-玩家|file:///etc/passwd", "app://loadgame/a-b|file:///",
                        // <script>alert(1)</script>
                        "app://loadgame/a-b|data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==",
                        "app://loadgame/a-b|javascript:alert(1)", "app://loadgame/a-b", "app://exitgame"}));
    StandInMainWindow main(true);
    ASSERT_TRUE(main.Listening());
    auto tab = StartTab(main.Id(), 1);
    // Each login was refused before the hand-off; the page took the next command.
    ASSERT_TRUE(WaitFor([&] { return !tab->Running(); }, 40s)) << Log();
    EXPECT_EQ(tab->Wait(0ms), 0);
    EXPECT_TRUE(main.Received(WM_COPYDATA).empty()) << Log();
    EXPECT_TRUE(main.Received(UM_GAMEWND).empty());
    EXPECT_TRUE(WaitFor([&] { return !main.Received(WM_SYSCOMMAND).empty(); }, 5s));
    ASSERT_EQ(main.Received(WM_SYSCOMMAND).size(), 1u); // from exitgame
    EXPECT_TRUE(IsCloseRequest(main.Received(WM_SYSCOMMAND)[0]));
}

TEST_F(LoginTest, OpenUrlsOpensOneAddressASecond) {
    // Forty addresses as fast as the page can ask; then exitgame names how long that took.
    server.Serve("/yxorvn/wd", R"(<!DOCTYPE html><html><body style="background:#ff00ff">
<div style="position:absolute;left:560px;top:200px;width:360px;height:300px;background:#f0f0e8"></div>
<script>
window.addEventListener('load', function () {
  setTimeout(function () {
    var start = Date.now(), n = 0;
    (function next() {
      if (n < 40) { location.href = 'app://openurls/|http://127.0.0.1:1/news?n=' + n++; setTimeout(next, 20); return; }
      location.href = 'app://exitgame/' + (Date.now() - start);
    })();
  }, 500);
});
</script></body></html>)");
    StandInMainWindow main(true);
    auto tab = StartTab(main.Id(), 0);
    ASSERT_TRUE(WaitFor([&] { return !tab->Running(); }, 60s)) << Log();
    std::smatch took;
    const std::string log = Log();
    ASSERT_TRUE(std::regex_search(log, took, std::regex(R"(app://exitgame/(\d+))"))) << log;
    const int seconds = std::stoi(took[1]) / 1000;
    const std::string opened = home->Opened();
    const auto count = std::count(opened.begin(), opened.end(), '\n');
    EXPECT_GE(count, 1) << opened;
    EXPECT_LE(count, seconds + 1) << "in " << took[1] << " ms:\n" << opened;
    EXPECT_EQ(opened.substr(0, opened.find('\n')), "http://127.0.0.1:1/news?n=0");
}

TEST_F(LoginTest, PageBoxesAreTheLaunchersOwnAndAFloodIsAnsweredUnseen) {
    // Three boxes for the player, then twenty alerts, a confirm and a prompt the
    // page floods; exitgame carries the answers.
    server.Serve("/yxorvn/wd", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;background:#ff00ff;width:1483px;height:759px;overflow:hidden">
<div style="position:absolute;left:560px;top:200px;width:360px;height:300px;background:#f0f0e8"></div>
<script>
window.addEventListener('load', function () {
  setTimeout(function () {
    var r = [];
    r.push(confirm('要继续吗？'));
    r.push(prompt('你的名字', '默认'));
    alert('提醒');
    for (var i = 0; i < 20; ++i) alert('又一个 ' + i);
    r.push(confirm('还要吗？'));
    r.push(prompt('再问一次', 'x'));
    location.href = 'app://exitgame/' + encodeURIComponent(JSON.stringify(r));
  }, 500);
});
</script></body></html>)");
    StandInMainWindow main(true);
    auto tab = StartTab(main.Id(), 1);
    std::string last;
    // The next box of the page (another window than the last), where it lies.
    auto nextBox = [&](Desktop::Geometry& g) {
        std::string id;
        WaitFor(
            [&] {
                for (const auto& w : desktop->Windows("^来自网页的消息$"))
                    if (w != last) id = w;
                return !id.empty();
            },
            30s);
        if (id.empty()) return false;
        std::this_thread::sleep_for(300ms);
        g = desktop->WindowGeometry(id);
        last = id;
        return true;
    };
    auto click = [&](int x, int y) {
        desktop->Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
    };
    Desktop::Geometry g;
    ASSERT_TRUE(nextBox(g)) << "no confirm box of the launcher's\n" << Log();
    EXPECT_EQ(g.w, 174); // the skinned box, "确定" and "取消"
    click(g.x + g.w / 2 - 10 - 28, g.y + g.h - 30 - 11);
    ASSERT_TRUE(nextBox(g)) << "no prompt box";
    // The prompt's text field under its message, the default text chosen: typing replaces it.
    EXPECT_EQ(g.w, 300);
    desktop->Xdo("type --delay 50 abc");
    std::this_thread::sleep_for(300ms);
    std::filesystem::create_directories(std::string(ORVANE_BUILD_DIR) + "/e2e-shots");
    desktop->Screenshot(std::string(ORVANE_BUILD_DIR) + "/e2e-shots/page-prompt.png");
    click(g.x + g.w / 2 - 10 - 28, g.y + g.h - 30 - 11);
    ASSERT_TRUE(nextBox(g)) << "no alert box";
    click(g.x + g.w / 2, g.y + g.h - 30 - 11);
    // The rest were answered without a box: the page went on to exitgame.
    ASSERT_TRUE(WaitFor([&] { return !tab->Running(); }, 30s)) << Log();
    EXPECT_NE(Log().find("app://exitgame/%5Btrue%2C%22abc%22%2Cfalse%2Cnull%5D"), std::string::npos) << Log();
}

} // namespace
