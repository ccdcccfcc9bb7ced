#pragma once
// The messages that the launcher's processes exchange: ids, parameters and the
// text of a WM_COPYDATA, as one plain value.
#include <cstdint>
#include <string>

// Message ids and values as the launcher's processes exchange them.
inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t UM_TRAYICON = WM_USER + 1, UM_GAMEWND = WM_USER + 2, UM_TRAYMENU = WM_USER + 3,
                               UM_HOTKEYSCHANGED = WM_USER + 4, UM_SOUNDSTATE = WM_USER + 5,
                               UM_ADDACCOUNT = WM_USER + 6, UM_LOADHOTKEYS = WM_USER + 7,
                               UM_CLEARBROWSERDATA = WM_USER + 8;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                               WM_SYSCOMMAND = 0x0112, WM_COPYDATA = 0x004A;
inline constexpr std::uint64_t SC_CLOSE = 0xF060;

namespace ipc {

using WindowId = std::uint64_t; // the native X11 window id; decimal on command lines

struct Message {
    std::uint32_t id = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::string text; // the text a WM_COPYDATA carries (UTF-8), empty otherwise
    // The sending process, as the receiving endpoint learns it from its connection
    // (never carried in the frame; 0 where unknown). It tells apart tab processes
    // whose messages cross.
    std::int64_t senderPid = 0;
    // Equal when they say the same; who sent them is not part of what they say.
    bool operator==(const Message& o) const {
        return id == o.id && wParam == o.wParam && lParam == o.lParam && text == o.text;
    }
};

} // namespace ipc
