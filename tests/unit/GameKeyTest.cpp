/*
 * Tests FilterGameKey, which decides what a key message forwarded from a game window does: pass it
 * on, swallow it, refresh, save a favourite, or forward it to the main window. The decision
 * depends on the message, the key, the modifier bits, the hot-key set in the order boss, window
 * switch, sound, and whether the launcher made the key itself. Modifier bits are 1 for Alt, 2 for
 * Ctrl and 4 for Shift, so 6 is Ctrl+Shift and 3 is Ctrl+Alt. The second test checks that
 * SoundStateFilter reports a sound state only when it differs from the last one.
 */
#include "ipc/Messages.h"
#include "webrules/GameFrameRules.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t F5 = 116, Tab = 9, D = 68;

TEST(GameKey, WhatAKeyMessageDoes) {
    using A = GameKeyAction;
    const HotKeySet defaults{{0, 121}, {2, 9}, {2, 81}};
    const HotKeySet bossF5{{0, 116}, {2, 9}, {2, 81}};
    const HotKeySet soundF5{{0, 121}, {2, 9}, {0, 116}};
    const HotKeySet ctrlF5{{2, 116}, {2, 9}, {2, 81}};
    const HotKeySet switchF5{{0, 121}, {0, 116}, {2, 81}};
    constexpr std::int64_t kMark = -1;
    // The lParam is built from a scan code and two flags. Alt+F5 sets the second flag and "held
    // down" sets the third. For Ctrl+D, character 4 counts only with scan code 0x20; the same
    // character with 0x21 passes on.
    const std::int64_t key = KeyMessageLParam(0x0F, false, false);
    const std::int64_t ctrlD = KeyMessageLParam(0x20, false, false);
    const struct {
        const char* what;
        std::uint32_t message;
        std::uint64_t wParam;
        std::int64_t lParam; // kMark: a key the launcher made itself
        int bits;
        HotKeySet keys;
        A action;
    } cases[] = {
        {"Ctrl+Tab", WM_KEYDOWN, Tab, key, 2, defaults, A::ForwardToMain},
        {"Ctrl+Tab, as a system key", WM_SYSKEYDOWN, Tab, key, 2, defaults, A::ForwardToMain},
        {"Ctrl+Shift+Tab", WM_KEYDOWN, Tab, key, 6, defaults, A::PassOn},
        {"Tab", WM_KEYDOWN, Tab, key, 0, defaults, A::PassOn},
        {"Ctrl+Tab marked by the launcher", WM_KEYDOWN, Tab, kMark, 2, defaults, A::PassOn},
        {"the keys not loaded yet", WM_KEYDOWN, Tab, key, 2, HotKeySet{}, A::PassOn},
        {"F5", WM_KEYDOWN, F5, key, 0, defaults, A::Refresh},
        {"Ctrl+F5", WM_KEYDOWN, F5, key, 2, defaults, A::Refresh},
        {"F5, the boss key", WM_KEYDOWN, F5, key, 0, bossF5, A::Swallow},
        {"Ctrl+F5 while the boss key is F5", WM_KEYDOWN, F5, key, 2, bossF5, A::Swallow},
        {"F5, the sound key", WM_KEYDOWN, F5, key, 0, soundF5, A::Swallow},
        {"F5 while the boss key is Ctrl+F5", WM_KEYDOWN, F5, key, 0, ctrlF5, A::Refresh},
        {"the refresh command", WM_KEYDOWN, F5, kMark, 0, bossF5, A::Refresh},
        {"F5, the window-switch key", WM_KEYDOWN, F5, key, 0, switchF5, A::ForwardToMain},
        {"Alt+F5", WM_SYSKEYDOWN, F5, KeyMessageLParam(0x3F, true, false), 1, defaults, A::PassOn},
        {"Ctrl+D", WM_CHAR, 4, ctrlD, 2, defaults, A::Favorite},
        {"Ctrl+D from the main window", WM_CHAR, 4, 0x00200001, 0, defaults, A::Favorite},
        {"Ctrl+D held down", WM_CHAR, 4, KeyMessageLParam(0x20, false, true), 2, defaults, A::PassOn},
        {"Ctrl+Alt+D", WM_CHAR, 4, KeyMessageLParam(0x20, true, false), 3, defaults, A::PassOn},
        {"character 4 of another key", WM_CHAR, 4, KeyMessageLParam(0x21, false, false), 2, defaults,
         A::PassOn},
        {"the key D", WM_KEYDOWN, D, ctrlD, 2, defaults, A::PassOn},
    };
    // The table shows that hot keys must match their modifiers exactly. F5 is swallowed when it is
    // the boss or sound key, but a boss key of Ctrl+F5 leaves plain F5 refreshing. A launcher-made
    // F5 always refreshes, and Ctrl+D arriving as lParam 0x00200001 (scan code 0x20, repeat count
    // 1) saves a favourite even with bits 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool made = c.lParam == kMark;
        // The bits are passed both inside the forwarded key and as a separate argument, so both
        // must agree in each case.
        const ipc::ForwardedKey k{c.message, c.wParam, made ? 0 : c.lParam, c.bits, made};
        EXPECT_EQ(FilterGameKey(k, c.bits, c.keys), c.action);
    }
}

TEST(GameKey, SoundStateIsAppliedOncePerChange) {
    SoundStateFilter muted;
    // Changes returns true only when the state differs from the previous call, and the very first
    // call always returns true, whichever state it brings.
    EXPECT_TRUE(muted.Changes(true)); // a tab added while muted is muted at once
    EXPECT_FALSE(muted.Changes(true));
    EXPECT_TRUE(muted.Changes(false));
    EXPECT_FALSE(muted.Changes(false));
    SoundStateFilter on;
    EXPECT_TRUE(on.Changes(false)); // the first state is applied even when it is "on"
    EXPECT_FALSE(on.Changes(false));
}

} // namespace
