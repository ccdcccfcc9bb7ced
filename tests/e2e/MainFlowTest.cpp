// The launcher's main job as a player meets it: the login page, a login, the game
// tab inside the main window, more accounts in more tabs, closing tabs, and the
// game processes ending with the main window. Real launcher processes against the
// local portal, under Xvfb with a window manager.
#include "MainFlowFixture.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class MainFlowTest : public MainFlowFixture {};

// The nice value of every thread of pid and of its descendants: process → (thread → nice).
std::map<pid_t, std::map<pid_t, int>> ThreadsOfTree(pid_t root) {
    auto statFields = [](const std::string& path) {
        // The fields after the command name, which may hold blanks.
        // A process or thread that ended meanwhile has none.
        const std::string stat = TempHome::ReadFile(path);
        const auto end = stat.rfind(") ");
        if (end == std::string::npos) return std::vector<std::string>();
        std::istringstream in(stat.substr(end + 2));
        return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
    };
    std::map<pid_t, pid_t> parent;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto f = statFields(e.path().string() + "/stat");
        if (f.size() > 1) parent[std::stoi(name)] = std::stoi(f[1]);
    }
    std::map<pid_t, std::map<pid_t, int>> out;
    for (const auto& [pid, ppid] : parent) {
        pid_t p = pid;
        while (p > 1 && p != root && parent.count(p))
            p = parent[p];
        if (p != root) continue;
        std::error_code ec;
        for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            const auto f = statFields(t.path().string() + "/stat");
            if (f.size() > 16) out[pid][std::stoi(t.path().filename())] = std::stoi(f[16]);
        }
    }
    return out;
}

TEST_F(MainFlowTest, FirstLoginFillsTheWorkAreaWithOneTab) {
    // A system tray for the launcher's icon.
    ChildProcess tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                       "100", "--heighttype", "pixel", "--height", "24"},
                      {{"DISPLAY", desktop.Display()}});
    auto trayIcons = [&] { return !TrayIcon().empty(); };
    Start();
    // Before the first game window the main window is practically invisible.
    EXPECT_LE(probe.AbsoluteGeometry(main).w, 1);
    ASSERT_TRUE(desktop.WaitForWindow("^6182Orvane$", 20s));
    std::this_thread::sleep_for(2s);
    Shot("main-flow-login.png");

    EXPECT_FALSE(trayIcons()) << "a tray icon before the first game window";
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    EXPECT_TRUE(LauncherProbe::WaitFor(trayIcons, 5s)) << "no tray icon";
    auto g = probe.AbsoluteGeometry(main);
    EXPECT_EQ(g.w, 1280);
    EXPECT_EQ(g.h, 800);
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            auto t = probe.RelativeGeometry(Shown());
            return t.x == 4 && t.y == 30 && t.w == 1272 && t.h == 766;
        },
        20s))
        << "the game window does not fill the game area";
    // The login report: the user id after the last "-", index 1.
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return LoginReports().size() == 1; }, 10s));
    EXPECT_NE(LoginReports()[0].find("uid=%E7%8E%A9%E5%AE%B6&index=1"), std::string::npos)
        << LoginReports()[0];
    std::this_thread::sleep_for(2s);
    Shot("one-tab.png");

    // The web engine, and OpenGL (Mesa's llvmpipe and LLVM here), only where pages
    // are drawn: in the tab process, not in the main window's.
    auto maps = [](pid_t pid) { return TempHome::ReadFile("/proc/" + std::to_string(pid) + "/maps"); };
    auto drawsWithOpenGL = [](const std::string& m) {
        return m.find("llvmpipe") != std::string::npos || m.find("libLLVM") != std::string::npos ||
               m.find("swrast") != std::string::npos;
    };
    auto mapsEngine = [](const std::string& m) { return m.find("libQt6WebEngineCore") != std::string::npos; };
    const std::string launcherMaps = maps(launcher->Pid());
    const std::string tabMaps = maps(probe.TabProcesses(program)[0].pid);
    EXPECT_FALSE(drawsWithOpenGL(launcherMaps));
    EXPECT_FALSE(mapsEngine(launcherMaps));
    EXPECT_TRUE(drawsWithOpenGL(tabMaps));
    EXPECT_TRUE(mapsEngine(tabMaps));

    // The hide button hides the launcher with its game, which goes on running; a
    // click on the tray icon brings both back.
    probe.Click(g.x + g.w - 114 + 13, g.y + 13);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !probe.Viewable(main); }, 5s)) << "not hidden";
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(launcher->Running()) << "hiding ended the launcher";
    ASSERT_EQ(probe.TabProcesses(program).size(), 1u);
    // The tab process runs in a session of its own at the lowest priority.
    const pid_t tab = probe.TabProcesses(program)[0].pid;
    EXPECT_EQ(::getsid(tab), tab);
    errno = 0;
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(tab)), 19);
    // So do all its threads and those of the engine's helpers it started, though
    // the engine raises some of its own where it may (this test runs as root).
    for (const auto& [pid, tids] : ThreadsOfTree(tab))
        for (const auto& [tid, nice] : tids)
            EXPECT_EQ(nice, 19) << "thread " << tid << " of process " << pid;
    auto icon = probe.AbsoluteGeometry(TrayIcon());
    probe.Click(icon.x + icon.w / 2, icon.y + icon.h / 2);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.Viewable(main) && !Shown().empty(); }, 5s))
        << "not shown again";
    EXPECT_EQ(probe.GameWindows(main).size(), 1u);
}

TEST_F(MainFlowTest, GameHallBeforeTheFirstTabKeepsTheWindowOnTheWorkArea) {
    Start();
    // A game-hall window of the main window, started from outside, comes first.
    auto hall = home.Run(program, {"/gmhall", "/" + main});
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.AbsoluteGeometry(main).w == 1280; }, 30s))
        << "the game-hall window did not show the main window";
    // The game-hall window and then the tab: two game windows inside the main window.
    Login("电信1区-玩家");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.GameWindows(main).size() == 2; }, 40s));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return LoginReports().size() == 1; }, 10s));
    std::this_thread::sleep_for(1s);
    auto g = probe.AbsoluteGeometry(main);
    EXPECT_EQ(g.w, 1280);
    EXPECT_EQ(g.h, 800);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return !Shown().empty(); }, 10s));
}

TEST_F(MainFlowTest, ThreeAccountsInThreeTabsAndNoFourth) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("电信1区-乙", 2));
    // The same account again is refused with the message, and no tab is added.
    AddAccountInNewTab();
    std::this_thread::sleep_for(1s);
    Login("电信1区-乙");
    std::string box = probe.WaitForMessageBox(30s);
    ASSERT_FALSE(box.empty()) << "no refusal";
    probe.AnswerOk(box);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.TabProcesses(program).size() == 2; }, 10s));
    EXPECT_EQ(probe.GameWindows(main).size(), 2u);

    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("网通1区-丙-丁", 3));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return LoginReports().size() == 3; }, 10s));
    auto reports = LoginReports();
    EXPECT_NE(reports[1].find("index=2"), std::string::npos) << reports[1];
    EXPECT_NE(reports[2].find("uid=%E4%B8%81&index=3"), std::string::npos) << reports[2]; // "丁"
    std::this_thread::sleep_for(2s);
    Shot("three-tabs.png");

    // A fourth: the chooser's "是" is refused and starts nothing.
    AddAccountInNewTab();
    box = probe.WaitForMessageBox(10s);
    ASSERT_FALSE(box.empty()) << "no refusal of a fourth tab";
    probe.AnswerOk(box);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(probe.TabProcesses(program).size(), 3u);

    // The window-switch key, pressed inside the game, cycles the tabs.
    auto g = probe.AbsoluteGeometry(main);
    std::vector<std::string> seen{Shown()};
    for (int i = 0; i < 3; ++i) {
        probe.Click(g.x + g.w / 2, g.y + g.h / 2);
        desktop.Xdo("key ctrl+Tab");
        std::string before = seen.back();
        ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !Shown().empty() && Shown() != before; }, 10s));
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen[0], seen[3]);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);

    // The same key in the main window itself (its caption band has the keyboard):
    // three presses go round once.
    probe.Click(g.x + 850, g.y + 15);
    for (int i = 0; i < 3; ++i) {
        const std::string before = Shown();
        desktop.Xdo("key ctrl+Tab");
        ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !Shown().empty() && Shown() != before; }, 10s))
            << "press " << i << " in the main window";
    }
    EXPECT_EQ(Shown(), seen[3]);

    // The third tab was selected: the key showed the first, the second, the third.
    // Closing the first tab (a press and release on its close glyph) asks, then
    // selects the former second.
    const std::string formerSecond = seen[2];
    probe.Click(g.x + 296 + 6, g.y + 9);
    box = probe.WaitForMessageBox(10s);
    ASSERT_FALSE(box.empty());
    probe.Answer(box, true);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.GameWindows(main).size() == 2; }, 10s));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.TabProcesses(program).size() == 2; }, 10s));
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return Shown() == formerSecond; }, 5s));
}

TEST_F(MainFlowTest, ClosingTheOnlyTabAsksAndEndsEverything) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信2区-玩家", 1));
    auto g = probe.AbsoluteGeometry(main);

    // Escape, Space and Enter in the main window (its caption band has the keyboard) do nothing.
    probe.Click(g.x + 700, g.y + 15);
    desktop.Xdo("key Escape sleep 0.2 key space sleep 0.2 key Return");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(probe.MessageBox().empty()) << "a key asked something";
    EXPECT_TRUE(launcher->Running());
    EXPECT_TRUE(probe.Viewable(main));

    // A middle click anywhere on the tab asks; "否" keeps it.
    probe.Click(g.x + 200, g.y + 15, 2);
    std::string box = probe.WaitForMessageBox(10s);
    ASSERT_FALSE(box.empty()) << "no question after a middle click";
    probe.Answer(box, false);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.MessageBox().empty(); }, 5s));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(launcher->Running());
    EXPECT_EQ(probe.GameWindows(main).size(), 1u);

    // The close glyph: the same question, and "是" ends everything.
    probe.Click(g.x + 296 + 6, g.y + 9);
    box = probe.WaitForMessageBox(10s);
    ASSERT_FALSE(box.empty());
    Shot("close-question.png");
    probe.Answer(box, true);
    EXPECT_TRUE(launcher->Wait(10s).has_value());
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return probe.Launchers(program).empty(); }, 10s));
}

TEST_F(MainFlowTest, QuestionsOfTheMainWindowComeAboveAFurtherTabsLoginPageWithTheFocus) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    AddAccountInNewTab();
    // The further tab's login page (and its background) over the main window.
    auto loginWindows = [&] {
        std::vector<std::string> out;
        for (auto& id : desktop.Windows("^6182Orvane$")) {
            auto g = probe.AbsoluteGeometry(id);
            if (g.w == 1483 && g.h == 759) out.push_back(id);
        }
        return out;
    };
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return loginWindows().size() == 2; }, 30s));
    std::this_thread::sleep_for(2s);
    // Bottom to top, as the window manager stacks its clients.
    auto stacking = [&] {
        std::vector<unsigned long> ids;
        const std::string text = probe.X("xprop -root _NET_CLIENT_LIST_STACKING");
        const std::regex hex("0x[0-9a-f]+");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), hex); it != std::sregex_iterator();
             ++it)
            ids.push_back(std::stoul(it->str(), nullptr, 16));
        return ids;
    };
    auto level = [&](const std::string& id) {
        const auto ids = stacking();
        const auto at = std::find(ids.begin(), ids.end(), std::stoul(id));
        return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
    };
    auto active = [&] {
        std::smatch m;
        const std::string text = probe.X("xprop -root _NET_ACTIVE_WINDOW");
        return std::regex_search(text, m, std::regex("0x[0-9a-f]+")) ? std::stoul(m.str(), nullptr, 16) : 0ul;
    };
    auto aboveTheLoginPage = [&](const std::string& box) {
        const int boxLevel = level(box);
        for (auto& id : loginWindows())
            if (level(id) < 0 || boxLevel <= level(id)) return false;
        return true;
    };

    // The player was at the login page (its account field), then clicks the first
    // tab's close glyph (above the login background): the only game tab asks
    // whether the launcher is to close.
    auto page = probe.AbsoluteGeometry(loginWindows().front());
    probe.Click(page.x + 760, page.y + 355);
    std::this_thread::sleep_for(500ms);
    auto g = probe.AbsoluteGeometry(main);
    probe.Click(g.x + 296 + 6, g.y + 9);
    std::string box = probe.WaitForMessageBox(10s);
    ASSERT_FALSE(box.empty()) << "no close question";
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return aboveTheLoginPage(box); }, 5s))
        << "the question lies below the login page";
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return active() == std::stoul(box); }, 5s))
        << "the question does not have the focus";
    // A click on the main window, which the window manager raises with the windows
    // it owns, leaves the question on top with the focus.
    probe.Click(g.x + 700, g.y + 15);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(
        LauncherProbe::WaitFor([&] { return aboveTheLoginPage(box) && active() == std::stoul(box); }, 5s))
        << "a click on the main window put the question below the login page";
    Shot("question-above-login-page.png");
    // It takes its answer: "否" keeps everything.
    probe.Answer(box, false);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return probe.MessageBox().empty(); }, 5s));
    EXPECT_TRUE(launcher->Running());
    EXPECT_EQ(loginWindows().size(), 2u);
}

TEST_F(MainFlowTest, KillingTheMainProcessEndsItsGamesAndKillingATabRemovesIt) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("电信1区-乙", 2));

    // A tab whose process is killed disappears; its account may log in again.
    auto tabs = probe.TabProcesses(program);
    ASSERT_EQ(tabs.size(), 2u);
    ::kill(tabs.back().pid, SIGKILL);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.GameWindows(main).size() == 1; }, 5s));
    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("电信1区-乙", 2)) << "the dead tab still blocks its account";

    ::kill(launcher->Pid(), SIGKILL);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.TabProcesses(program).empty(); }, 5s));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "games ended " << took.count() << " ms after their main window\n";
    EXPECT_LT(took, 800ms) << "the games ended " << took.count() << " ms after their main window";
}

TEST_F(MainFlowTest, CancellingTheFirstLoginEndsTheLauncher) {
    Start();
    // A page asking for a local file or a program opens nothing.
    Raw("app://openurls/|file:///etc/passwd");
    Raw("app://openurls/|javascript:alert(1)");
    Control("--data-urlencode action=exitgame");
    EXPECT_TRUE(launcher->Wait(30s).has_value());
    EXPECT_EQ(home.Opened(), "");
}

} // namespace
