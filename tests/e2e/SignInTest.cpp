// Signing in with a QQ, Weibo or Weixin account: the login page's sign-in button
// opens the sign-in window over the login page, the player authorises on the
// service's page, the window hides, and the login page logs the account in.
// Real launcher processes against the local portal, under Xvfb with a window
// manager.
#include "MainFlowFixture.h"
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Stands in for QQ's authorisation server: it counts the connections made to it
// (a browser's TLS hello is all it would get) and closes each at once.
class ConnectionCounter {
public:
    ConnectionCounter() {
        m_fd = ListenOnLoopback(m_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0 || m_stop) break;
                ++m_count;
                ::close(c);
            }
        });
    }
    ~ConnectionCounter() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int Port() const { return m_port; }
    int Count() const { return m_count; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

const std::string kQQTitle = "QQ账号安全登录";
const std::string kWeiboTitle = "新浪微博账号安全登录";
const std::string kWeixinTitle = "微信账号安全登录";

class SignInTest : public MainFlowFixture {
protected:
    // Starts the launcher and waits until its login page takes actions.
    void StartAtLoginPage() {
        Start();
        ASSERT_TRUE(desktop.WaitForWindow("^6182Orvane$", 30s));
        std::this_thread::sleep_for(2s);
    }
    void SignIn(const std::string& service) {
        Control("--data-urlencode action=signin --data-urlencode service=" + service);
    }
    // What the player does on the service's page.
    // cookie: "" for the whole host, "0" for none, "service" for the service's folder only.
    void Authorize(const std::string& account, const std::string& cookie = "") {
        Control("--data-urlencode action=authorize --data-urlencode 'account=" + account + "'" +
                (cookie.empty() ? "" : " --data-urlencode cookie=" + cookie));
    }
    std::vector<std::string> Titled(const std::string& title) const {
        return desktop.Windows("^" + title + "$");
    }
    bool WaitTitled(const std::string& title) { return desktop.WaitForWindow("^" + title + "$", 40s); }
    bool WaitGone(const std::string& title) {
        return LauncherProbe::WaitFor([&] { return Titled(title).empty(); }, 40s);
    }
    // Requests of the portal's log whose path begins with `path`.
    std::size_t Requests(const std::string& path) {
        std::size_t n = 0;
        for (const auto& l : portal.LogLines())
            if (l.find("\"path\":\"" + path) != std::string::npos) ++n;
        return n;
    }
    // The visible top-level windows with a name, as the window manager's list shows them.
    std::size_t NamedWindows() const { return desktop.Windows(".").size(); }
};

struct ServiceCase {
    const char* service;
    const char* title;
    const char* authorizePath;
    const char* account;
    const char* uid; // the account in the login report
};

class SignInServiceTest : public SignInTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(SignInServiceTest, SignInHidesTheWindowAndTheLoginPageLogsTheAccountIn) {
    const ServiceCase& c = GetParam();
    StartAtLoginPage();
    SignIn(c.service);
    ASSERT_TRUE(WaitTitled(c.title)) << "no sign-in window";
    const auto frames = Titled(c.title);
    ASSERT_EQ(frames.size(), 1u);
    // 790 x 525, centred on the 1280 x 800 screen, over the login page.
    const auto g = probe.AbsoluteGeometry(frames[0]);
    EXPECT_EQ(g.w, 790);
    EXPECT_EQ(g.h, 525);
    EXPECT_NEAR(g.x, (1280 - 790) / 2, 2);
    EXPECT_NEAR(g.y, (800 - 525) / 2, 2);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests(c.authorizePath) >= 1; }, 30s))
        << "the service's page was not loaded";
    std::this_thread::sleep_for(1500ms);
    if (std::string(c.service) == "qq") Shot("sign-in-qq.png");

    Authorize(c.account);
    ASSERT_TRUE(WaitGone(c.title)) << "the sign-in window stays after the callback";
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] { return probe.ViewableGameWindows(main).size() == 1 && probe.GameWindows(main).size() == 1; },
        40s))
        << "no game tab after the sign-in";
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return LoginReports().size() == 1; }, 20s));
    EXPECT_NE(LoginReports()[0].find(std::string("uid=") + c.uid + "&index=1"), std::string::npos)
        << LoginReports()[0];
    if (std::string(c.service) == "qq") {
        std::this_thread::sleep_for(2s);
        Shot("sign-in-qq-tab.png");
    }
    // No message box of the callback page is left on the screen.
    EXPECT_TRUE(desktop.Windows("^来自网页的消息$").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Services, SignInServiceTest,
    ::testing::Values(ServiceCase{"qq", "QQ账号安全登录", "/oauth2.0/authorize", "企鹅",
                                  "%E4%BC%81%E9%B9%85"},
                      ServiceCase{"weibo", "新浪微博账号安全登录", "/weibo/authorize", "weibo_1", "weibo_1"},
                      ServiceCase{"weixin", "微信账号安全登录", "/weixin/authorize", "wx.2", "wx.2"}),
    [](const ::testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.service); });

TEST_F(SignInTest, WithoutTheCookieTheWindowStaysAndKeysDoNothing) {
    // Another program's box, on the desktop throughout: nothing of the sign-in closes it.
    ChildProcess other({std::string(ORVANE_BUILD_DIR) + "/skin-preview", "0", "另一个程序"},
                       {{"DISPLAY", desktop.Display()}});
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !probe.MessageBox().empty(); }, 20s));
    const std::string otherBox = probe.MessageBox();

    StartAtLoginPage();
    SignIn("weixin");
    ASSERT_TRUE(WaitTitled(kWeixinTitle));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weixin/authorize") >= 1; }, 30s));
    std::this_thread::sleep_for(1s);
    Authorize("nobody", "0");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weixin/callback.do") >= 1; }, 30s));
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(Titled(kWeixinTitle).size(), 1u) << "a callback without the cookie completed the sign-in";

    // Enter and Esc do nothing: not in the caption, and not in the account field,
    // where the page itself would take Enter as the authorise button.
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weixin/authorize") >= 2; }, 30s))
        << "the failed callback did not lead back to the authorisation page";
    std::this_thread::sleep_for(1s);
    const std::string frame = Titled(kWeixinTitle)[0];
    const auto g = probe.AbsoluteGeometry(frame);
    probe.Click(g.x + g.w / 2, g.y + 14); // the caption
    desktop.Xdo("key --clearmodifiers Escape Return");
    probe.Click(g.x + 240, g.y + 202); // the account field, left of the other program's box
    desktop.Xdo("type --delay 20 typed");
    desktop.Xdo("key --clearmodifiers Return Escape KP_Enter");
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Titled(kWeixinTitle).size(), 1u) << "Enter or Esc ended the sign-in window";
    EXPECT_EQ(Requests("/weixin/callback.do"), 1u) << "Enter reached the page";

    // Completed after all: the window hides, the account logs in.
    Authorize("again");
    ASSERT_TRUE(WaitGone(kWeixinTitle));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return LoginReports().size() == 1; }, 40s));
    EXPECT_NE(LoginReports()[0].find("uid=again&index=1"), std::string::npos) << LoginReports()[0];
    EXPECT_TRUE(other.Running()) << "another program's box was closed";
    EXPECT_EQ(probe.MessageBox(), otherBox);
}

TEST_F(SignInTest, ANewSignInAddressReplacesTheWindowAndATitleFollowsTheAddress) {
    StartAtLoginPage();
    SignIn("qq");
    ASSERT_TRUE(WaitTitled(kQQTitle));
    const std::string first = Titled(kQQTitle)[0];
    SignIn("qq");
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            const auto now = Titled(kQQTitle);
            return now.size() == 1 && now[0] != first;
        },
        30s))
        << "the first sign-in window was not replaced";
    // A Weixin sign-in address that also holds "/weibo/" is titled as Weibo.
    Raw(portal.Base() + "weixin/redirectToAuthorize.do?params&back=/weibo/");
    ASSERT_TRUE(WaitTitled(kWeiboTitle));
    EXPECT_TRUE(WaitGone(kQQTitle));
    // (A search of the window tree may miss windows while another one is being destroyed.)
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return Titled(kWeiboTitle).size() == 1; }, 10s));
    EXPECT_TRUE(Titled(kWeixinTitle).empty());

    // A new window the sign-in page opens shows in the page itself.
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weixin/authorize") >= 1; }, 30s));
    std::this_thread::sleep_for(1s);
    const std::size_t before = NamedWindows();
    Control("--data-urlencode action=popup --data-urlencode 'url=" + portal.Base() +
            "weibo/authorize?popup=1'");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weibo/authorize") >= 1; }, 30s))
        << "the opened address was not shown";
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(NamedWindows(), before) << "a stray window appeared";
    EXPECT_EQ(Titled(kWeiboTitle).size(), 1u);

    // The close button (the caption's right end) destroys the window.
    const auto g = probe.AbsoluteGeometry(Titled(kWeiboTitle)[0]);
    probe.Click(g.x + g.w - 12, g.y + 12);
    EXPECT_TRUE(WaitGone(kWeiboTitle));
}

TEST_F(SignInTest, DataAddressesAreNeverShown) {
    StartAtLoginPage();
    SignIn("weibo");
    ASSERT_TRUE(WaitTitled(kWeiboTitle));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weibo/authorize") >= 1; }, 30s));
    std::this_thread::sleep_for(1s);
    // A page that, once shown, would tell the portal so.
    Control("--data-urlencode action=popup --data-urlencode 'url=data:text/html,<script>location.href=\"" +
            portal.Base() + "shown-data\"</script>'");
    std::this_thread::sleep_for(3s);
    // The page is still there and takes the next address.
    Control("--data-urlencode action=popup --data-urlencode 'url=" + portal.Base() +
            "weixin/authorize?after=1'");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/weixin/authorize") >= 1; }, 30s));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Requests("/shown-data"), 0u) << "a data: page was shown";
}

TEST_F(SignInTest, QQAuthorisationIsRefusedOnlyWhileThePageIsHidden) {
    ConnectionCounter qq;
    const std::string qqHost = "127.0.0.1:" + std::to_string(qq.Port());
    const std::string ini = home.Home().Root() + "/Portal.ini";
    std::string text = TempHome::ReadFile(ini);
    const std::size_t at = text.find("QQOAuthHost=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "QQOAuthHost=" + qqHost);
    TempHome::WriteFile(ini, text);
    auto sendQQTo = [&](const std::string& url) {
        Capture("curl -s -G 'http://127.0.0.1:" + std::to_string(portal.Port()) +
                "/__control/qqauthorize' --data-urlencode 'url=" + url + "'");
    };
    const std::string authorize = "https://" + qqHost + "/oauth2.0/authorize?client_id=1";

    // Shown, the page goes on to QQ's authorisation.
    StartAtLoginPage();
    sendQQTo(authorize);
    SignIn("qq");
    ASSERT_TRUE(WaitTitled(kQQTitle));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return qq.Count() >= 1; }, 30s)) << "QQ's address was refused";

    // A second sign-in reaches this portal's page and completes, with a cookie that
    // the login page does not see, so the login page stays. The hidden page starts
    // the sign-in again, and QQ's authorisation is refused.
    sendQQTo("");
    SignIn("qq");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return Requests("/oauth2.0/authorize") >= 1; }, 30s));
    std::this_thread::sleep_for(1s);
    sendQQTo(authorize);
    const int before = qq.Count();
    const std::size_t signIns = Requests("/qzone/redirectToAuthorize.do");
    Authorize("hidden", "service");
    ASSERT_TRUE(WaitGone(kQQTitle)) << "a cookie for the callback's folder did not complete the sign-in";
    ASSERT_TRUE(
        LauncherProbe::WaitFor([&] { return Requests("/qzone/redirectToAuthorize.do") > signIns; }, 30s))
        << "the hidden page did not start the sign-in again";
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(qq.Count(), before) << "the hidden page went on to QQ's authorisation";
    EXPECT_TRUE(LoginReports().empty());
}

} // namespace
