// What a key pressed in the main window itself does.
#include "mainwnd/MainKeyFilter.h"

#include "core/HotKey.h"

#include <gtest/gtest.h>

namespace {

using Kind = MainKeyAction::Kind;

// Each row gives a virtual key, its modifier bits, whether it is the switch key and whether tabs
// exist, plus the action MainWindowKey must choose. For example, Escape counts as the switch key
// when it is marked as one, and is swallowed when it is not.
TEST(MainKeyFilter, KeysOfTheMainWindow) {
    constexpr int kEsc = 27, kSpace = 32, kF5 = 116, kTab = 9;
    const struct {
        const char* what;
        int vk, bits;
        bool switchKey, haveTabs;
        Kind kind;
        // This is only compared for ToGame rows, so every other row leaves it zero.
        std::uint32_t message; // of the key the game gets
    } cases[] = {
        {"the switch key, even as Escape", kEsc, 0, true, true, Kind::NextTab, 0},
        {"the switch key without tabs still goes to the switch", kTab, kModCtrl, true, false, Kind::NextTab,
         0},
        {"Escape is swallowed", kEsc, 0, false, false, Kind::Swallow, 0},
        {"Space is swallowed", kSpace, kModShift, false, true, Kind::Swallow, 0},
        {"Alt+Space is the window manager's", kSpace, kModAlt, false, true, Kind::PassOn, 0},
        {"Ctrl+D to the game", 'D', kModCtrl, false, true, Kind::ToGame, WM_CHAR},
        {"Ctrl+Shift+D is no favourite", 'D', kModCtrl | kModShift, false, true, Kind::PassOn, 0},
        {"F5 to the game", kF5, 0, false, true, Kind::ToGame, WM_KEYDOWN},
        {"F5 without a game", kF5, 0, false, false, Kind::PassOn, 0},
        {"another key", 'A', 0, false, true, Kind::PassOn, 0},
    };
    for (const auto& c : cases) {
        // The Alt flag is taken from the row's own bits, so it always agrees with them.
        const MainKeyAction a = MainWindowKey(c.vk, c.bits, c.bits & kModAlt, c.switchKey, c.haveTabs);
        EXPECT_EQ(a.kind, c.kind) << c.what;
        // Only a ToGame action carries a key to compare, so other rows stop after the kind check.
        if (c.kind != Kind::ToGame) continue;
        EXPECT_EQ(a.key.message, c.message) << c.what;
        EXPECT_FALSE(a.key.fromLauncher) << c.what;
    }
    // The favourite as the game's own Ctrl+D: WM_CHAR 4 with scan code 0x20.
    const auto fav = MainWindowKey('D', kModCtrl, false, false, true).key.ToMessage();
    // This follows the Win32 WM_CHAR layout: wParam 4 is the control character for D, and lParam
    // holds repeat count 1 in its low word and scan code 0x20 in bits 16 to 23.
    EXPECT_EQ(fav, (ipc::Message{WM_CHAR, 4, 0x00200001, {}}));
}

} // namespace
