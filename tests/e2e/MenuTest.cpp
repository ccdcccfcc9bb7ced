// The system menu under "系统" and the tray menu as a player uses them: each item
// does what it says, and "清除缓存" empties the web profiles while the game plays.
// Real launcher processes against the local portal, under Xvfb with a window
// manager and a tray; items are chosen with the keyboard, as the menu takes it.
#include "MainFlowFixture.h"

#include "platform/Md5.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace {

namespace fs = std::filesystem;

// The items in menu order, separator left out: the number of Down presses that
// selects each one.
enum Item { kRefresh = 1, kToggle, kClearCache, kUpdate, kSettings, kLast };

class MenuTest : public MainFlowFixture {
protected:
    void StartWithTray() {
        tray = std::make_unique<ChildProcess>(
            std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                     "--width", "100", "--heighttype", "pixel", "--height", "24"},
            std::map<std::string, std::string>{{"DISPLAY", desktop.Display()}});
        Start();
    }
    // Away from where the pointer may still be: a synchronous move to the place
    // the pointer already is waits for a motion that never comes.
    void MovePointerAway() { desktop.Xdo("mousemove 640 700"); }
    void OpenSystemMenu() {
        MovePointerAway();
        auto g = probe.AbsoluteGeometry(main);
        probe.Click(g.x + g.w - 185 + 22, g.y + 14);
        std::this_thread::sleep_for(1s);
    }
    void OpenTrayMenu() {
        std::string icon;
        ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !(icon = TrayIcon()).empty(); }, 10s))
            << "no tray icon";
        auto g = probe.AbsoluteGeometry(icon);
        MovePointerAway();
        probe.Click(g.x + g.w / 2, g.y + g.h / 2, 3);
        std::this_thread::sleep_for(1s);
    }
    void Choose(int item) {
        std::string keys;
        for (int i = 0; i < item; ++i)
            keys += " Down";
        desktop.Xdo("key --delay 100" + keys + " Return");
    }
    // The requests for the game page, with their headers, as the portal logged them.
    std::vector<std::string> GamePageRequests() {
        std::vector<std::string> out;
        for (auto& l : portal.LogLines())
            if (l.find("\"path\":\"/game.htm\"") != std::string::npos) out.push_back(l);
        return out;
    }
    void ExpectNoMessageBox() {
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(probe.MessageBox(), "");
    }
    std::string Slot(int i) const { return home.InstallFolder() + "/WebSlots/" + std::to_string(i); }
    // The engine's cache entries (the simple cache's "<hash>_<stream>" files) below a slot.
    static std::vector<std::string> CacheEntries(const std::string& slot) {
        std::vector<std::string> out;
        std::error_code ec;
        const std::regex entry("^[0-9a-f]{16}_[0-9s]$");
        for (auto it = fs::recursive_directory_iterator(slot + "/cache", ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (it->is_regular_file() && std::regex_match(it->path().filename().string(), entry))
                out.push_back(it->path().string());
        return out;
    }

    std::unique_ptr<ChildProcess> tray;
};

TEST_F(MenuTest, SystemAndTrayMenuItemsDoWhatTheySay) {
    StartWithTray();
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return GamePageRequests().size() == 1; }, 20s));
    std::this_thread::sleep_for(2s);

    OpenSystemMenu();
    Shot("system-menu.png");
    desktop.Xdo("key Escape");
    std::this_thread::sleep_for(500ms);

    // The version line does nothing.
    OpenSystemMenu();
    Choose(kLast);
    ExpectNoMessageBox();
    EXPECT_TRUE(probe.Viewable(main));
    EXPECT_TRUE(launcher->Running());

    // Refresh: the game page is asked for again.
    OpenSystemMenu();
    Choose(kRefresh);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return GamePageRequests().size() == 2; }, 20s)) << "no reload";

    // Hide from the system menu; the tray, which the maximised window covers, is
    // reachable then: refresh and restore from the tray menu.
    OpenSystemMenu();
    Choose(kToggle);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !probe.Viewable(main); }, 5s)) << "not hidden";
    EXPECT_TRUE(probe.ViewableGameWindows(main).empty());
    OpenTrayMenu();
    Shot("tray-menu.png");
    Choose(kRefresh);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return GamePageRequests().size() == 3; }, 20s)) << "no reload";
    EXPECT_FALSE(probe.Viewable(main));
    OpenTrayMenu();
    Choose(kToggle);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.Viewable(main) && !Shown().empty(); }, 5s))
        << "not shown again";

    // Update with nothing newer published: the check is made, the message says so.
    const auto configRequests = [&] {
        std::size_t n = 0;
        for (auto& l : portal.LogLines())
            n += l.find("\"path\":\"/update/ConfigOrvn.htm\"") != std::string::npos;
        return n;
    };
    const std::size_t before = configRequests();
    OpenSystemMenu();
    Choose(kUpdate);
    std::string box = probe.WaitForMessageBox(20s);
    ASSERT_NE(box, "") << "no message after the update check";
    EXPECT_EQ(configRequests(), before + 1);
    Shot("menu-up-to-date.png");
    probe.AnswerOk(box);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.MessageBox().empty(); }, 5s));
    EXPECT_TRUE(launcher->Running());

    // Settings opens the settings dialog; the boss key hides the launcher and closes
    // the dialog, and brings the launcher back without it.
    OpenSystemMenu();
    Choose(kSettings);
    ASSERT_TRUE(desktop.WaitForWindow("^设置$", 10s)) << "no settings dialog";
    std::this_thread::sleep_for(500ms);
    Shot("settings-from-menu.png");
    desktop.Xdo("key F10");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return desktop.Windows("^设置$").empty(); }, 5s))
        << "the boss key left the settings dialog open";
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return !probe.Viewable(main); }, 5s)) << "not hidden";
    desktop.Xdo("key F10");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.Viewable(main); }, 5s)) << "not shown again";
    EXPECT_TRUE(desktop.Windows("^设置$").empty());

    // Exit from the tray menu: everything ends, without the close question.
    OpenSystemMenu();
    Choose(kToggle);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !probe.Viewable(main); }, 5s)) << "not hidden";
    OpenTrayMenu();
    Choose(kLast);
    EXPECT_TRUE(launcher->Wait(20s).has_value()) << "the launcher still runs";
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return probe.Launchers(program).empty(); }, 20s))
        << "game processes left";
}

TEST_F(MenuTest, UpdateWithANewerBuildStartsTheUpdaterAndEnds) {
    // Another build: the same program with a few bytes more.
    const std::string otherBuild = portalFolder.Root() + "/quillet3-next";
    fs::copy_file(std::string(ORVANE_BUILD_DIR) + "/quillet3", otherBuild);
    std::ofstream(otherBuild, std::ios::app | std::ios::binary) << "\nanother build\n";
    Capture("curl -s 'http://127.0.0.1:" + std::to_string(portal.Port()) +
            "/__control/update?publish=" + otherBuild + "'");

    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    std::this_thread::sleep_for(1s);
    OpenSystemMenu();
    Choose(kUpdate);
    EXPECT_TRUE(launcher->Wait(30s).has_value()) << "the launcher still runs";
    // The updater ("/update") fetched the new build and put it in place.
    const auto downloaded = [&] {
        for (auto& l : portal.LogLines())
            if (l.find("\"path\":\"/download/quillet3-next\"") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(LauncherProbe::WaitFor(downloaded, 60s)) << "no download";
    const std::string want = platform::Md5HexOfFile(otherBuild).value_or("");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return platform::Md5HexOfFile(program) == want; }, 60s))
        << "the new build is not in place";
}

TEST_F(MenuTest, ClearCacheEmptiesTheProfilesWhileTheGamePlays) {
    Start();
    // A cookie of the portal in the tab's profile, set by the login page.
    Raw("javascript:void(document.cookie=\"menu=1;max-age=86400;path=/\")");
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            return Capture("curl -s 'http://127.0.0.1:" + std::to_string(portal.Port()) +
                           "/__control/pending'") == "0";
        },
        20s));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return GamePageRequests().size() == 1; }, 20s));
    EXPECT_NE(GamePageRequests()[0].find("menu=1"), std::string::npos) << GamePageRequests()[0];
    // The tab's process holds slot 0; its page is in the cache.
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !CacheEntries(Slot(0)).empty(); }, 20s));
    std::this_thread::sleep_for(2s);

    // A free slot as a process left it: a copy of the slot in use.
    Capture("cp -r '" + Slot(0) + "' '" + Slot(5) + "' 2>/dev/null");
    ASSERT_FALSE(CacheEntries(Slot(5)).empty());
    ASSERT_TRUE(fs::exists(Slot(5) + "/storage/Cookies"));

    // Flash Player's stored objects, with a read-only file and a link out of the tree.
    const std::string flash = home.Home().Root() + "/config/Macromedia/Flash Player/#SharedObjects";
    fs::create_directories(flash + "/X1/localhost");
    TempHome::WriteFile(flash + "/X1/localhost/game.sol", "x");
    fs::permissions(flash + "/X1/localhost/game.sol", fs::perms::owner_read);
    const std::string outside = home.Home().Root() + "/outside.sol";
    TempHome::WriteFile(outside, "keep");
    fs::create_symlink(outside, flash + "/X1/outside.sol");

    const pid_t tab = probe.TabProcesses(program)[0].pid;
    OpenSystemMenu();
    Choose(kClearCache);
    // The message comes at once, whatever the clearing still does.
    std::string box = probe.WaitForMessageBox(10s);
    ASSERT_NE(box, "") << "no message";
    probe.AnswerOk(box);

    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return CacheEntries(Slot(0)).empty(); }, 20s))
        << "the slot in use keeps its cache";
    EXPECT_TRUE(CacheEntries(Slot(5)).empty());
    EXPECT_FALSE(fs::exists(Slot(5) + "/storage/Cookies"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(flash)));
    EXPECT_EQ(TempHome::ReadFile(outside), "keep");

    // The game played on: its process is the same and its page was not loaded again.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(GamePageRequests().size(), 1u);
    ASSERT_EQ(probe.TabProcesses(program).size(), 1u);
    EXPECT_EQ(probe.TabProcesses(program)[0].pid, tab);
    EXPECT_NE(Shown(), "");
    // Its cookies are gone: the next load of the page carries none.
    OpenSystemMenu();
    Choose(kRefresh);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return GamePageRequests().size() == 2; }, 20s)) << "no reload";
    EXPECT_EQ(GamePageRequests()[1].find("menu=1"), std::string::npos) << GamePageRequests()[1];

    // A second account's process that shows only its login page, in slot 1, is
    // asked too, and its login page stays.
    AddAccountInNewTab();
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.TabProcesses(program).size() == 2; }, 20s));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !CacheEntries(Slot(1)).empty(); }, 20s));
    std::this_thread::sleep_for(2s);
    OpenSystemMenu();
    Choose(kClearCache);
    box = probe.WaitForMessageBox(10s);
    ASSERT_NE(box, "") << "no message";
    probe.AnswerOk(box);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return CacheEntries(Slot(1)).empty(); }, 20s))
        << "the slot of the login page keeps its cache";
    EXPECT_EQ(probe.TabProcesses(program).size(), 2u);
}

} // namespace
