/*
 * Holds the game-window rules that need no window. FilterGameKey sorts one key message into a
 * GameKeyAction, KeyMessageLParam builds an lParam, and SoundStateFilter remembers the last
 * applied mute state.
 */
#include "webrules/GameFrameRules.h"

#include "core/VirtualKeys.h"

namespace {
const HotKey kBareF5{0, VK_F5};
} // namespace

GameKeyAction FilterGameKey(const ipc::ForwardedKey& key, int bits, const HotKeySet& keys) {
    const std::uint32_t message = key.message;
    const std::uint64_t wParam = key.vk;
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (keyDown && !key.fromLauncher && MatchesHotKey(keys.altWnd, static_cast<int>(wParam), bits))
        return GameKeyAction::ForwardToMain;
    if (message == WM_CHAR && (wParam & 0xFFFF) == 4 && ((key.lParam >> 16) & 0xFFFF) == 0x0020)
        return GameKeyAction::Favorite;
    if (message == WM_KEYDOWN && wParam == VK_F5) {
        if (key.fromLauncher) return GameKeyAction::Refresh;
        return keys.boss == kBareF5 || keys.sound == kBareF5 ? GameKeyAction::Swallow
                                                             : GameKeyAction::Refresh;
    }
    return GameKeyAction::PassOn;
}

std::int64_t KeyMessageLParam(int scanCode, bool alt, bool repeat) {
    // Example: scan code 0x20 with Alt and repeat gives 1 | 0x200000 | 0x20000000 | 0x40000000 =
    // 0x60200001.
    std::int64_t l = 1 | (static_cast<std::int64_t>(scanCode & 0xFF) << 16);
    if (alt) l |= std::int64_t{1} << 29;
    if (repeat) l |= std::int64_t{1} << 30;
    return l;
}

bool SoundStateFilter::Changes(bool muted) {
    // An empty optional never equals a bool, so the first call always applies.
    if (m_applied == muted) return false;
    m_applied = muted;
    return true;
}
