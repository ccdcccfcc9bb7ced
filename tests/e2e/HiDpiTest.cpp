// The launcher on a HiDPI screen (QT_SCALE_FACTOR, as a desktop with Xft.dpi 192
// or 144 sets it): laid out in logical pixels, its game windows placed by X in
// device pixels exactly over the game area, after a maximise and a restore too.
#include "MainFlowFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Scale {
    const char* factor;
    const char* screen;                          // Xvfb's, in device pixels: 1440 × 900 logical
    LauncherProbe::Geometry maximised, restored; // the game window inside the main window
    const char* shot;
    friend void PrintTo(const Scale& s, std::ostream* os) { *os << "scale " << s.factor; }
};

class HiDpiTest : public MainFlowFixture, public ::testing::WithParamInterface<Scale> {
protected:
    HiDpiTest() : MainFlowFixture(GetParam().screen) {}
    double Ratio() const { return std::stod(GetParam().factor); }
    // Clicks the logical point (x, y) of the main window.
    void ClickMain(int x, int y) {
        auto g = probe.AbsoluteGeometry(main);
        probe.Click(g.x + int(std::lround(x * Ratio())), g.y + int(std::lround(y * Ratio())));
    }
    int LogicalWidth() { return int(std::lround(probe.AbsoluteGeometry(main).w / Ratio())); }
    bool GameWindowAt(const LauncherProbe::Geometry& want) {
        return LauncherProbe::WaitFor(
            [&] {
                auto t = probe.RelativeGeometry(Shown());
                return t.x == want.x && t.y == want.y && t.w == want.w && t.h == want.h;
            },
            20s);
    }
    std::string Where() {
        auto t = probe.RelativeGeometry(Shown());
        auto m = probe.AbsoluteGeometry(main);
        return "game window " + std::to_string(t.w) + "x" + std::to_string(t.h) + "+" + std::to_string(t.x) +
               "+" + std::to_string(t.y) + " in main window " + std::to_string(m.w) + "x" +
               std::to_string(m.h);
    }
};

TEST_P(HiDpiTest, TheGameWindowFillsTheGameAreaInDevicePixels) {
    home.SetEnv("QT_SCALE_FACTOR", GetParam().factor);
    Start();
    // The 1483 × 759 login page on a 1440 × 900 screen: its top left corner and
    // its panel (520 × 360 at (481, 199), with the page's caption and close
    // button) lie on the screen.
    const int loginWidth = int(std::lround(1483 * Ratio()));
    std::string login;
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            for (const auto& id : desktop.Windows("^6182Orvane$"))
                if (desktop.WindowGeometry(id).w == loginWidth) login = id;
            return !login.empty();
        },
        30s))
        << "no login page";
    const auto l = probe.AbsoluteGeometry(login);
    EXPECT_GE(l.x, 0);
    EXPECT_GE(l.y, 0);
    EXPECT_LE(l.x + int(std::lround((481 + 520) * Ratio())), int(std::lround(1440 * Ratio())));
    std::this_thread::sleep_for(5s);
    Shot(std::string("login-") + GetParam().shot);
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    // Maximised to the work area: the whole screen.
    ASSERT_TRUE(GameWindowAt(GetParam().maximised)) << Where();
    std::this_thread::sleep_for(2s);
    Shot(GetParam().shot);

    // The maximise button (27 × 28, left of the 33-pixel close button) restores
    // the window to the work area shrunk by an eighth on each side...
    ClickMain(LogicalWidth() - 47, 14);
    EXPECT_TRUE(GameWindowAt(GetParam().restored)) << Where();
    // ...and maximises it again.
    ClickMain(LogicalWidth() - 47, 14);
    EXPECT_TRUE(GameWindowAt(GetParam().maximised)) << Where();
}

INSTANTIATE_TEST_SUITE_P(
    Scales, HiDpiTest,
    ::testing::Values(
        // Logical game areas (4, 30) 1432 × 866 maximised and 1072 × 642 restored.
        Scale{"2", "2880x1800x24", {8, 60, 2864, 1732}, {8, 60, 2144, 1284}, "hidpi-2x-one-tab.png"},
        Scale{"1.5", "2160x1350x24", {6, 45, 2148, 1299}, {6, 45, 1608, 963}, "hidpi-1.5x-one-tab.png"}),
    [](const ::testing::TestParamInfo<Scale>& info) { return info.index == 0 ? "Twice" : "OneAndAHalf"; });

} // namespace
