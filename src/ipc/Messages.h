#pragma once
// The messages the launcher's processes exchange, one small type each, with the
// conversion to and from the wire value (ipc::Message). The launcher's mark (an
// lParam of 6182 on a message it made itself) and the modifier bits a forwarded
// key carries are packed and read here and nowhere else.
#include "ipc/Message.h"

#include <optional>
#include <string>
#include <variant>

namespace ipc {

// UM_GAMEWND: a game window (or the game-hall window) is there, to be embedded.
struct GameWindowAnnounced {
    WindowId wnd = 0;
    bool hall = false;
    Message ToMessage() const;
    static std::optional<GameWindowAnnounced> From(const Message& m);
};

// WM_COPYDATA: a tab process hands over its login text; sent, answered 1 when
// the main window takes it and 0 when the account is logged in already.
struct LoginHandOff {
    std::string text;
    Message ToMessage() const;
    static std::optional<LoginHandOff> From(const Message& m);
};

// UM_SOUNDSTATE: the main window's sound switch, posted to its games every 400 ms.
struct SoundState {
    bool muted = false;
    Message ToMessage() const;
    static std::optional<SoundState> From(const Message& m);
};

// WM_KEYDOWN, WM_SYSKEYDOWN or WM_CHAR between a game window and its main window:
// a key the user pressed in one, carrying the modifiers held at that moment, or a
// key the launcher made itself (a refresh), which carries its mark instead.
struct ForwardedKey {
    std::uint32_t message = WM_KEYDOWN;
    std::uint64_t vk = 0;
    std::int64_t lParam = 0;      // the key message's own 32 bits (scan code, flags)
    std::optional<int> modifiers; // Ctrl 2, Shift 4, Alt 1, as held when the key went down
    bool fromLauncher = false;
    Message ToMessage() const;
    static std::optional<ForwardedKey> From(const Message& m);
};

// WM_SYSCOMMAND SC_CLOSE: to a game window, end; to a main window, the close of a
// tab process (fromLauncher: its login was cancelled) or of the window itself.
struct CloseRequest {
    bool fromLauncher = false;
    Message ToMessage() const;
    static std::optional<CloseRequest> From(const Message& m);
};

// UM_HOTKEYSCHANGED: the settings changed the hot keys; a main window reads them again.
struct HotKeysChanged {
    Message ToMessage() const;
    static std::optional<HotKeysChanged> From(const Message& m);
};

// UM_LOADHOTKEYS: a main window tells its game windows to read the hot keys again.
struct LoadHotKeys {
    Message ToMessage() const;
    static std::optional<LoadHotKeys> From(const Message& m);
};

// UM_ADDACCOUNT: the add-account chooser's answer (a new tab, or a new launcher).
struct AddAccount {
    bool newTab = true;
    Message ToMessage() const;
    static std::optional<AddAccount> From(const Message& m);
};

// UM_CLEARBROWSERDATA: to a game window whose process holds a profile slot, clear
// that profile's HTTP disk cache (keeping its cookies), or its cookies.
struct ClearBrowserData {
    enum class What { Cache, Cookies };
    What what = What::Cache;
    Message ToMessage() const;
    static std::optional<ClearBrowserData> From(const Message& m);
};

// Any one of the messages above.
using AnyMessage = std::variant<GameWindowAnnounced, LoginHandOff, SoundState, ForwardedKey, CloseRequest,
                                HotKeysChanged, LoadHotKeys, AddAccount, ClearBrowserData>;
// The typed message a wire value carries; nothing for one that none of them reads.
std::optional<AnyMessage> Decode(const Message& m);

} // namespace ipc
