#pragma once
// A launcher of its own for each test: a temporary home, the local portal, Xvfb
// with a window manager, and the steps a player takes (logins, further accounts).
#include "support/Desktop.h"
#include "support/LauncherProbe.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>

using namespace std::chrono_literals;

class MainFlowFixture : public ::testing::Test {
protected:
    // screen: Xvfb's WxHxD.
    explicit MainFlowFixture(const std::string& screen = "1280x800x24") : desktop(true, screen) {}
    void SetUp() override {
        ASSERT_FALSE(desktop.Display().empty());
        ASSERT_NE(portal.Port(), 0);
        program = home.InstallCopy();
    }
    void TearDown() override {
        if (::testing::Test::HasFailure()) {
            // What the launcher's processes said, for the failure's record.
            std::cerr << TempHome::ReadFile(home.Home().Root() + "/launcher.out");
        }
        for (auto& p : probe.Launchers(program))
            ::kill(p.pid, SIGKILL);
    }

    // For a person to look at: build/e2e-shots/NAME.
    void Shot(const std::string& name) {
        const std::string folder = std::string(ORVANE_BUILD_DIR) + "/e2e-shots";
        std::filesystem::create_directories(folder);
        desktop.Screenshot(folder + "/" + name);
    }
    // A control address of the portal (the login page performs the queued action).
    std::string Control(const std::string& query) {
        return Capture("curl -s -G 'http://127.0.0.1:" + std::to_string(portal.Port()) +
                       "/__control/queue' " + query);
    }
    void Login(const std::string& text) {
        Control("--data-urlencode action=login --data-urlencode 'text=" + text + "'");
    }
    void Raw(const std::string& url) {
        Control("--data-urlencode action=raw --data-urlencode 'url=" + url + "'");
    }

    // Starts the installed copy (mode 3) and waits for its first tab process.
    void Start() {
        launcher = home.Run(program, {});
        // QT_LOGGING_RULES="orvane.*.debug=true" in the test's environment reaches the launcher.
        ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !probe.MainWindow(program).empty(); }, 20s));
        main = probe.MainWindow(program);
    }
    // Logs in with text in the newest login page and waits for the tab count.
    bool LoginAndWait(const std::string& text, std::size_t tabs) {
        Login(text);
        return LauncherProbe::WaitFor(
            [&] {
                return probe.ViewableGameWindows(main).size() >= 1 && probe.GameWindows(main).size() == tabs;
            },
            40s);
    }
    std::vector<std::string> LoginReports() {
        std::vector<std::string> out;
        for (auto& l : portal.LogLines())
            if (l.find("\"path\":\"/login.htm\"") != std::string::npos) out.push_back(l);
        return out;
    }
    // The launcher's icon docked in the system tray (a 22×22 window named by the
    // program), or "".
    std::string TrayIcon() const {
        const std::string tree = probe.X("xwininfo -root -tree");
        std::smatch m;
        return std::regex_search(
                   tree, m, std::regex(R"((0x[0-9a-f]+) "6182Orvane": \("quillet3" "6182Orvane"\)\s+22x22)"))
                   ? m[1].str()
                   : std::string();
    }
    // The one viewable game window, or "".
    std::string Shown() {
        auto v = probe.ViewableGameWindows(main);
        return v.size() == 1 ? v[0] : std::string();
    }
    // Clicks "登录其他账号" and answers the chooser with "是".
    void AddAccountInNewTab() {
        auto g = probe.AbsoluteGeometry(main);
        probe.Click(g.x + g.w - 285 + 50, g.y + 15);
        ASSERT_TRUE(desktop.WaitForWindow("^登录其他账号$", 10s));
        std::this_thread::sleep_for(300ms);
        auto chooser = desktop.Windows("^登录其他账号$").back();
        auto c = probe.AbsoluteGeometry(chooser);
        probe.Click(c.x + c.w / 2 - 12 - 28, c.y + c.h - 12 - 11);
    }

    Desktop desktop;
    TempHome portalFolder;
    Portal portal{portalFolder.Root()};
    LauncherHome home{desktop, portal};
    LauncherProbe probe{desktop};
    std::string program;
    std::string main;
    std::unique_ptr<ChildProcess> launcher;
};
