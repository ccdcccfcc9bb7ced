// The boss key and the sound key pressed in another program: the launcher acts on
// them, and the program keeps its keys.
#include "KeyWitness.h"
#include "MainFlowFixture.h"

#include <gtest/gtest.h>

namespace {

class HotKeyTest : public MainFlowFixture {
protected:
    // The sound button's picture, as the screen shows it.
    std::string SoundButton() {
        auto g = probe.AbsoluteGeometry(main);
        return Capture("DISPLAY=" + desktop.Display() + " import -window root -crop 27x27+" +
                       std::to_string(g.x + g.w - 141) + "+" + std::to_string(g.y) + " rgb:- 2>/dev/null");
    }
    bool MainViewable() { return probe.Viewable(main); }
};

TEST_F(HotKeyTest, BossKeyFromAnotherProgramHidesAndRestoresTheLauncher) {
    KeyWitness other(desktop, home.Home().Root());
    Start();
    // The login page comes and takes the focus: the other program takes it back
    // once the page has settled.
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            for (auto& w : desktop.Windows("^6182Orvane$"))
                if (probe.AbsoluteGeometry(w).w >= 400) return true;
            return false;
        },
        30s));
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            other.Focus();
            std::this_thread::sleep_for(1s);
            return other.HasFocus();
        },
        30s));
    // Before the first tab the boss key does nothing.
    const bool before = MainViewable();
    other.Press("F10");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return other.Received("F10") == 1; }, 5s));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(MainViewable(), before) << "the boss key acted before the first tab";

    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    const std::string tab = Shown();
    ASSERT_FALSE(tab.empty());
    ASSERT_TRUE(other.Focus());
    other.Press("F10");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return !MainViewable(); }, 5s)) << "the boss key did not hide";
    EXPECT_FALSE(probe.Viewable(tab));
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return other.Received("F10") == 2; }, 5s))
        << "the boss key did not reach the focused program";

    // With an extra modifier it is another key.
    other.Press("shift+F10");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(MainViewable()) << "Shift+F10 acted as the boss key";

    other.Press("F10");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return MainViewable() && probe.Viewable(tab); }, 5s))
        << "the second press did not bring the launcher back";
    Shot("boss-key-restored.png");
}

TEST_F(HotKeyTest, SoundKeyFromAnotherProgramMutesAtTheNextTick) {
    KeyWitness other(desktop, home.Home().Root());
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    std::this_thread::sleep_for(1s);
    const std::string on = SoundButton();
    ASSERT_FALSE(on.empty());

    ASSERT_TRUE(other.Focus());
    other.Press("ctrl+q");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return SoundButton() != on; }, 3s))
        << "the sound button still shows the loudspeaker";
    EXPECT_TRUE(MainViewable());
    EXPECT_EQ(other.Received("q"), 1) << "the sound key did not reach the focused program";
    Shot("sound-key-muted.png");

    other.Press("ctrl+q");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return SoundButton() == on; }, 3s))
        << "the second press did not bring the sound back";
}

} // namespace
