#pragma once
// The keysyms that the display's current keyboard layout gives a physical key (an
// X key code), without and with Shift: on AZERTY the digit row gives "&" and "1".
// The layout is read once and read again when it changes (setxkbmap): XKB tells
// of that with its new-keyboard and map events, which XKB-aware connections such
// as Qt's get instead of the core mapping event. A desktop's switch between the
// layouts of one keymap changes the keyboard's group, which XKB's state events
// carry.
#include <cstdint>

namespace platform {

struct KeyLevels {
    std::uint32_t unshifted = 0; // 0: none
    std::uint32_t shifted = 0;
};

// The levels of the key in the layout in force (the keymap's first or second
// group, as the desktop's layout switch selected it); both 0 when the key code
// has none or there is no X display.
KeyLevels KeyLevelsOf(std::uint32_t keycode);

// Starts following layout changes on the application's X connection (at most once;
// KeyLevelsOf does it too). False without an X display.
bool FollowKeyboardLayout();

} // namespace platform
