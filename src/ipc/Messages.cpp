/*
 * Each typed message converts itself to the wire Message and back. From returns nullopt when the
 * id (and, for some types, wParam) does not fit its type. Decode tries every type in turn and
 * keeps the first match. The launcher's mark and a key's modifier snapshot are packed into lParam
 * here.
 */
#include "ipc/Messages.h"

namespace ipc {
namespace {

// The lParam of a message the launcher made itself.
constexpr std::int64_t kLauncherMark = 6182;
// A forwarded key's modifiers ride above the 32 bits of a key message's lParam,
// so that the receiver matches the key against the state of the moment it went
// down, not of its arrival: a flag, then the three bits.
constexpr std::int64_t kSnapshotFlag = std::int64_t{1} << 40;
// Keeps a key message's own low 32 bits and drops anything packed above them.
constexpr std::int64_t kKeyBits = 0xFFFFFFFF;

bool IsKeyMessage(std::uint32_t id) {
    return id == WM_KEYDOWN || id == WM_SYSKEYDOWN || id == WM_CHAR;
}

} // namespace

Message GameWindowAnnounced::ToMessage() const {
    // Aggregate initialisation leaves senderPid at 0. From reads any nonzero lParam as the hall.
    return {UM_GAMEWND, wnd, hall ? 1 : 0, {}};
}
std::optional<GameWindowAnnounced> GameWindowAnnounced::From(const Message& m) {
    if (m.id != UM_GAMEWND) return std::nullopt;
    return GameWindowAnnounced{m.wParam, m.lParam != 0};
}

Message LoginHandOff::ToMessage() const {
    return {WM_COPYDATA, 0, 0, text};
}
std::optional<LoginHandOff> LoginHandOff::From(const Message& m) {
    if (m.id != WM_COPYDATA) return std::nullopt;
    return LoginHandOff{m.text};
}

Message SoundState::ToMessage() const {
    return {UM_SOUNDSTATE, muted ? 1u : 0u, 0, {}};
}
std::optional<SoundState> SoundState::From(const Message& m) {
    if (m.id != UM_SOUNDSTATE) return std::nullopt;
    // Only a wParam of exactly 1 reads as muted; 2 reads as not muted.
    return SoundState{m.wParam == 1};
}

Message ForwardedKey::ToMessage() const {
    // Worked example: lParam 0x1C0001 with modifiers 6 gives 0x1C0001 | 1<<40 | 6<<32 =
    // 0x106001C0001. fromLauncher replaces the whole value with the mark, so its modifiers are not
    // sent.
    std::int64_t l = lParam & kKeyBits;
    if (fromLauncher)
        l = kLauncherMark;
    else if (modifiers)
        l |= kSnapshotFlag | (static_cast<std::int64_t>(*modifiers & 7) << 32);
    return {message, vk, l, {}};
}
std::optional<ForwardedKey> ForwardedKey::From(const Message& m) {
    if (!IsKeyMessage(m.id)) return std::nullopt;
    ForwardedKey key;
    key.message = m.id;
    key.vk = m.wParam;
    // Any lParam equal to the mark is read as the launcher's own key; its lParam becomes 0 and it
    // gets no modifiers.
    key.fromLauncher = m.lParam == kLauncherMark;
    key.lParam = key.fromLauncher ? 0 : m.lParam & kKeyBits;
    // Modifiers are read only when the flag bit is set. A snapshot of 0 (nothing held) therefore
    // stays distinct from having no snapshot at all.
    if (!key.fromLauncher && (m.lParam & kSnapshotFlag))
        key.modifiers = static_cast<int>((m.lParam >> 32) & 7);
    return key;
}

Message CloseRequest::ToMessage() const {
    return {WM_SYSCOMMAND, SC_CLOSE, fromLauncher ? kLauncherMark : 0, {}};
}
std::optional<CloseRequest> CloseRequest::From(const Message& m) {
    // Other system commands are not close requests and do not match.
    if (m.id != WM_SYSCOMMAND || m.wParam != SC_CLOSE) return std::nullopt;
    return CloseRequest{m.lParam == kLauncherMark};
}

Message HotKeysChanged::ToMessage() const {
    return {UM_HOTKEYSCHANGED, 0, 0, {}};
}
std::optional<HotKeysChanged> HotKeysChanged::From(const Message& m) {
    if (m.id != UM_HOTKEYSCHANGED) return std::nullopt;
    return HotKeysChanged{};
}

Message LoadHotKeys::ToMessage() const {
    return {UM_LOADHOTKEYS, 0, 0, {}};
}
std::optional<LoadHotKeys> LoadHotKeys::From(const Message& m) {
    if (m.id != UM_LOADHOTKEYS) return std::nullopt;
    return LoadHotKeys{};
}

Message AddAccount::ToMessage() const {
    return {UM_ADDACCOUNT, newTab ? 1u : 0u, 0, {}};
}
std::optional<AddAccount> AddAccount::From(const Message& m) {
    if (m.id != UM_ADDACCOUNT) return std::nullopt;
    return AddAccount{m.wParam != 0};
}

Message ClearBrowserData::ToMessage() const {
    return {UM_CLEARBROWSERDATA, what == What::Cookies ? 1u : 0u, 0, {}};
}
std::optional<ClearBrowserData> ClearBrowserData::From(const Message& m) {
    // A wParam above 1 matches no type at all; it is not mapped to Cache.
    if (m.id != UM_CLEARBROWSERDATA || m.wParam > 1) return std::nullopt;
    return ClearBrowserData{m.wParam == 1 ? What::Cookies : What::Cache};
}

namespace {
// Returning whether out is set lets Decode chain the calls with || and stop at the first match.
template <typename T> bool DecodeAs(const Message& m, std::optional<AnyMessage>& out) {
    if (auto typed = T::From(m)) out.emplace(std::move(*typed));
    return out.has_value();
}
} // namespace

std::optional<AnyMessage> Decode(const Message& m) {
    std::optional<AnyMessage> out;
    // Each From accepts different ids, so at most one type can match the message.
    DecodeAs<GameWindowAnnounced>(m, out) || DecodeAs<LoginHandOff>(m, out) || DecodeAs<SoundState>(m, out) ||
        DecodeAs<ForwardedKey>(m, out) || DecodeAs<CloseRequest>(m, out) ||
        DecodeAs<HotKeysChanged>(m, out) || DecodeAs<LoadHotKeys>(m, out) || DecodeAs<AddAccount>(m, out) ||
        DecodeAs<ClearBrowserData>(m, out);
    // nullopt for an unknown id, or for a known one whose wParam its From refuses.
    return out;
}

} // namespace ipc
