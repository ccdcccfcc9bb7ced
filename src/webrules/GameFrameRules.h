#pragma once
// The rules of the game window that need no window: what a key message does, and
// when a sound state is applied.
#include "core/HotKey.h"
#include "ipc/Messages.h"

#include <cstdint>
#include <optional>

enum class GameKeyAction {
    PassOn,        // the page gets it
    ForwardToMain, // the window-switch key: posted to the main window
    Favorite,      // Ctrl+D: the favourite dialog
    Refresh,       // F5: reload the page
    Swallow,       // F5 that is the boss or sound key: nothing, and not for the page
};

// A key message as the keyboard produces it (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR)
// or as the main window posts it, with the modifier bits (Ctrl 2, Shift 4, Alt 1)
// held when the key went down. In this order: the window-switch key, unless the
// launcher made the key itself; WM_CHAR 4 whose lParam has 0x0020 in its upper
// half (Ctrl+D, scan code 0x20, not a repeat, no Alt); WM_KEYDOWN F5, which
// refreshes when the launcher made it or when neither the boss key nor the sound
// key is F5 without modifiers, and never reaches the page.
GameKeyAction FilterGameKey(const ipc::ForwardedKey& key, int bits, const HotKeySet& keys);

// The lParam of a key message: repeat count 1, the scan code, the Alt flag
// (bit 29) and the previous-state flag of a repeated key (bit 30).
std::int64_t KeyMessageLParam(int scanCode, bool alt, bool repeat);

// The game page's sound state from the main window's 400 ms poll: the first state
// is applied whatever it is, later ones only when they change.
class SoundStateFilter {
public:
    // True when `muted` is to be applied now.
    bool Changes(bool muted);

private:
    std::optional<bool> m_applied;
};
