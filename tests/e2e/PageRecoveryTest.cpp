// A player is never stranded: a page whose render process ends comes back, a page
// process that cannot start says why, and a login page that does not load says so.
#include "MainFlowFixture.h"
#include "support/RawHttpServer.h"

#include <QImage>
#include <fstream>

namespace {

class PageRecovery : public MainFlowFixture {
protected:
    // The web engine's render processes below a process of ours.
    std::vector<pid_t> Renderers(pid_t below) const {
        std::vector<pid_t> out;
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            const pid_t pid = std::atoi(e.path().filename().c_str());
            if (pid <= 0) continue;
            // A renderer forked by the engine's zygote keeps the zygote's command line.
            const std::string cmdline = CommandLine(pid);
            const bool renderer = cmdline.find("--type=renderer") != std::string::npos ||
                                  (cmdline.find("--type=zygote") != std::string::npos &&
                                   CommandLine(Parent(pid)).find("--type=zygote") != std::string::npos);
            if (!renderer) continue;
            for (pid_t p = pid; p > 1; p = Parent(p))
                if (p == below) {
                    out.push_back(pid);
                    break;
                }
        }
        return out;
    }
    static std::string CommandLine(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static pid_t Parent(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        return parent;
    }
    // Kills every render process of the process, as an out-of-memory kill would.
    bool KillRenderers(pid_t tab) {
        std::vector<pid_t> renderers;
        if (!LauncherProbe::WaitFor([&] { return !(renderers = Renderers(tab)).empty(); }, 10s)) return false;
        for (pid_t r : renderers)
            ::kill(r, SIGKILL);
        return true;
    }
    QRgb ScreenPixel(int x, int y) const {
        const std::string shot = home.Home().Root() + "/pixel.png";
        desktop.Screenshot(shot);
        QImage image(QString::fromStdString(shot));
        return image.isNull() ? 0 : image.pixel(x, y) | 0xFF000000u;
    }
    // The notice's backdrop at the game window's corner.
    bool NoticeShown(const std::string& game) const {
        const auto g = probe.AbsoluteGeometry(game);
        return ScreenPixel(g.x + 12, g.y + 12) == kBackdrop;
    }
    static constexpr QRgb kBackdrop = 0xFF404040u;
};

TEST_F(PageRecovery, KilledGamePageShowsTheNoticeAndComesBackInItsTab) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    const pid_t tab = probe.TabProcesses(program).at(0).pid;
    const std::string game = Shown();
    ASSERT_FALSE(game.empty());
    std::this_thread::sleep_for(2s);
    ASSERT_FALSE(NoticeShown(game));

    ASSERT_TRUE(KillRenderers(tab));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return NoticeShown(game); }, 15s)) << "no notice in the tab";
    Shot("game-page-stopped.png");
    // Its button reloads the page in the same tab, with the same process.
    const auto g = probe.AbsoluteGeometry(game);
    probe.Click(g.x + g.w / 2, g.y + g.h / 2 + 43);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return !NoticeShown(game); }, 20s)) << "the notice stayed";
    EXPECT_EQ(Shown(), game);
    EXPECT_EQ(probe.TabProcesses(program).at(0).pid, tab);
    Shot("game-page-reloaded.png");

    // Once more; F5 brings it back too.
    ASSERT_TRUE(KillRenderers(tab));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return NoticeShown(game); }, 15s));
    probe.Click(g.x + 20, g.y + 20);
    desktop.Xdo("key F5");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return !NoticeShown(game); }, 20s)) << "F5 did not reload";
    EXPECT_EQ(probe.GameWindows(main).size(), 1u);
}

TEST_F(PageRecovery, KilledLoginPageReloadsByItselfAndTakesTheLogin) {
    Start();
    const pid_t tab = probe.TabProcesses(program).at(0).pid;
    // The page has loaded when it asks the portal for its actions (it does so while shown).
    std::this_thread::sleep_for(4s);
    ASSERT_TRUE(KillRenderers(tab));
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(LoginAndWait("电信1区-甲", 1)) << "no login after the login page's renderer died";
}

TEST_F(PageRecovery, PageProcessThatCannotStartSaysWhy) {
    struct Case {
        const char* what;
        bool withoutSandboxSwitch; // as root the engine then refuses to start
        const char* limit;         // ulimit -v for the launcher and its processes; "" for none
    };
    for (const Case& c : {Case{"root without the sandbox switch", true, ""},
                          Case{"1 GB of address space", false, "1048576"}}) {
        SCOPED_TRACE(c.what);
        if (c.withoutSandboxSwitch && ::geteuid() != 0) continue;
        auto env = home.Env();
        if (c.withoutSandboxSwitch) env.erase("QTWEBENGINE_DISABLE_SANDBOX");
        std::vector<std::string> argv{program};
        if (*c.limit)
            argv = {"/bin/sh", "-c", std::string("ulimit -v ") + c.limit + "; exec \"$0\"", program};
        launcher = std::make_unique<ChildProcess>(argv, env, home.Home().Root() + "/launcher.out");
        const std::string box = probe.WaitForMessageBox(60s);
        ASSERT_FALSE(box.empty()) << "the launcher ended with nothing on screen";
        Shot(std::string("page-process-cannot-start") + (*c.limit ? "-ulimit" : "") + ".png");
        probe.AnswerOk(box);
        EXPECT_TRUE(launcher->Wait(20s).has_value());
        for (auto& p : probe.Launchers(program))
            ::kill(p.pid, SIGKILL);
    }
}

TEST_F(PageRecovery, LoginPageThatNeverLoadsSaysSoAndKeepsTrying) {
    // The user centre does not answer: nothing listens at its address.
    const std::string ini = home.Home().Root() + "/Portal.ini";
    std::string text = TempHome::ReadFile(ini);
    const std::string host = "UserHost=127.0.0.1:" + std::to_string(portal.Port());
    int closed = 0;
    ::close(ListenOnLoopback(closed));
    text.replace(text.find(host), host.size(), "UserHost=127.0.0.1:" + std::to_string(closed));
    std::ofstream(ini) << text;
    Start();
    const std::string box = probe.WaitForMessageBox(60s);
    ASSERT_FALSE(box.empty()) << "only the background";
    Shot("login-page-not-loading.png");
    EXPECT_EQ(probe.TabProcesses(program).size(), 1u);
    probe.AnswerOk(box);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(probe.TabProcesses(program).size(), 1u) << "the retries stopped";
}

} // namespace
