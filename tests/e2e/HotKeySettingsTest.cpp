// New hot keys saved in the settings dialog reach the launchers that are running:
// two launchers run, the dialog (beside their program file, as a launcher shows
// it) records a new window-switch key, and the launcher with two game tabs cycles
// them with the new key at once, and no longer with the old one.
#include "e2e/MainFlowFixture.h"

#include "mainwnd/SettingDlg.h"
#include "platform/ProfileFile.h"
#include "platform/X11Window.h"

#include <QGuiApplication>

#include <filesystem>
#include <set>

namespace {

class HotKeySettingsTest : public MainFlowFixture {
protected:
    // The launchers' main windows, as their tab processes name them.
    std::set<std::string> MainWindows() {
        std::set<std::string> out;
        for (auto& p : probe.TabProcesses(program))
            if (p.args.size() >= 2 && p.args[1].size() > 1) out.insert(p.args[1].substr(1));
        return out;
    }
    // The settings dialog of the launcher in the install folder.
    std::unique_ptr<ChildProcess> OpenSettings() {
        const std::string copy = home.InstallFolder() + "/settings-dialog";
        std::filesystem::copy_file(std::string(ORVANE_BUILD_DIR) + "/settings-dialog", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        return home.Run(copy, {});
    }
};

TEST_F(HotKeySettingsTest, ASavedSwitchKeyWorksAtOnceInAnotherLauncher) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("电信1区-乙", 2));
    // A second launcher, at its login page.
    auto second = home.Run(program, {});
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return MainWindows().size() == 2; }, 30s));
    // Its login page (background and page), once it shows, minimised out of the
    // way of the first launcher's tabs.
    auto loginWindows = [&] {
        std::vector<std::string> out;
        for (const auto& id : desktop.Windows("^6182Orvane$"))
            if (desktop.WindowGeometry(id).w == 1483) out.push_back(id);
        return out;
    };
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !loginWindows().empty(); }, 40s))
        << "no login page of the second launcher";
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            for (const auto& id : loginWindows())
                desktop.Xdo("windowminimize " + id);
            return loginWindows().empty();
        },
        20s));
    auto dialog = OpenSettings();
    ASSERT_TRUE(desktop.WaitForWindow("^设置$", 20s));
    std::this_thread::sleep_for(500ms);
    const std::string settings = desktop.Windows("^设置$").back();
    const auto d = probe.AbsoluteGeometry(settings);
    EXPECT_EQ(d.w, 309);
    EXPECT_EQ(d.h, 379);
    desktop.Xdo("windowactivate --sync " + settings);
    // The switch box: F9 replaces Ctrl+Tab.
    probe.Click(d.x + 207, d.y + 178);
    desktop.Xdo("key F9");
    std::this_thread::sleep_for(300ms);
    Shot("settings-dialog.png");
    probe.Click(d.x + 113, d.y + 351); // "确定"
    ASSERT_EQ(dialog->Wait(20s), 1);
    const platform::ProfileFile ini(home.InstallFolder() + "/Statistic.ini");
    EXPECT_EQ(ini.GetString("Orvn", "AltWndKey", ""), "0,120");
    EXPECT_EQ(ini.GetString("Orvn", "ShortKey", ""), "0,121"); // the boss and sound keys as they were shown
    EXPECT_EQ(ini.GetString("Orvn", "SndKey", ""), "2,81");

    // In the first launcher, pressed inside the game: F9 goes round the tabs.
    auto g = probe.AbsoluteGeometry(main);
    std::vector<std::string> seen{Shown()};
    for (int i = 0; i < 2; ++i) {
        probe.Click(g.x + g.w / 2, g.y + g.h / 2);
        desktop.Xdo("key F9");
        const std::string before = seen.back();
        ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !Shown().empty() && Shown() != before; }, 20s))
            << "press " << i;
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen[0], seen[2]);
    // Ctrl+Tab no longer does.
    probe.Click(g.x + g.w / 2, g.y + g.h / 2);
    desktop.Xdo("key ctrl+Tab");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Shown(), seen[2]);

    // Told are the two main windows: top-level windows, unlike the game windows
    // inside them, whose endpoints lie in the same folder.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_RUNTIME_DIR", home.Env().at("XDG_RUNTIME_DIR").c_str(), 1);
    ::setenv("DISPLAY", desktop.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    {
        int argc = 1;
        char name[] = "e2e-tests";
        char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        for (const auto& w : MainWindows())
            EXPECT_TRUE(platform::IsTopLevelNativeWindow(std::stoull(w))) << w;
        for (const auto& w : probe.GameWindows(main))
            EXPECT_FALSE(platform::IsTopLevelNativeWindow(std::stoull(w))) << w;
        EXPECT_EQ(PostHotKeysChanged(), 2);
    }
    if (runtime.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST_F(HotKeySettingsTest, TheConflictMessageOpensOverTheDialog) {
    auto dialog = OpenSettings();
    ASSERT_TRUE(desktop.WaitForWindow("^设置$", 20s));
    std::this_thread::sleep_for(500ms);
    const std::string settings = desktop.Windows("^设置$").back();
    // Away from the screen's corner and centre, where a box might land by chance.
    desktop.Xdo("windowmove --sync " + settings + " 700 300");
    std::this_thread::sleep_for(300ms);
    desktop.Xdo("windowactivate --sync " + settings);
    const auto d = probe.AbsoluteGeometry(settings);
    // F9 in the boss box and in the switch box: a conflict.
    probe.Click(d.x + 207, d.y + 80);
    desktop.Xdo("key F9");
    probe.Click(d.x + 207, d.y + 178);
    desktop.Xdo("key F9");
    std::this_thread::sleep_for(300ms);
    probe.Click(d.x + 113, d.y + 351); // "确定"
    const std::string box = probe.WaitForMessageBox(10s);
    ASSERT_FALSE(box.empty()) << "no conflict message";
    std::this_thread::sleep_for(300ms);
    const auto b = probe.AbsoluteGeometry(box);
    EXPECT_NEAR(b.x + b.w / 2, d.x + d.w / 2, 1);
    EXPECT_NEAR(b.y + b.h / 2, d.y + d.h / 2, 1);
    probe.AnswerOk(box);
    std::this_thread::sleep_for(300ms);
    ::kill(dialog->Pid(), SIGKILL);
}

} // namespace
