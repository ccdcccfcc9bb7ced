/*
 * Holds the hot keys read from the settings and matches key-downs against them. The keyboard hook,
 * created on the first Start, calls OnKeyDown, which emits bossKey or soundKey; the window-switch
 * key is matched only when asked. Start installs the hook before Load, because Load checks whether
 * the hook watches.
 */
#include "mainwnd/MainHotKeys.h"

#include "mainwnd/KeyboardHook.h"
#include "mainwnd/Log.h"

MainHotKeys::MainHotKeys(QObject* parent) : QObject(parent) {}

MainHotKeys::~MainHotKeys() = default;

void MainHotKeys::Start() {
    // The hook is made once; a later Start only installs it again.
    if (!m_hook) m_hook = std::make_unique<KeyboardHook>([this](int vk, int bits) { OnKeyDown(vk, bits); });
    m_hook->Install();
    Load();
}

void MainHotKeys::Stop() {
    if (m_hook) m_hook->Uninstall();
}

void MainHotKeys::Load() {
    m_keys = ReadHotKeys();
    // A key that could never act is not shown as set.
    if (Watching()) return;
    // Without a watch, the boss and sound keys read as none, so they never match.
    m_keys.boss = HotKey{0, 0};
    m_keys.sound = HotKey{0, 0};
}

bool MainHotKeys::Watching() const {
    return m_hook && m_hook->IsInstalled();
}

HotKey MainHotKeys::MenuBossKey() const {
    return Watching() ? ReadHotKeys().boss : HotKey{0, 0};
}

bool MainHotKeys::IsSwitchKey(int vk, int bits) const {
    return MatchesHotKey(m_keys.altWnd, vk, bits);
}

bool MainHotKeys::IsSwitchKey(const ipc::ForwardedKey& key) const {
    // A character message, or a key from the launcher itself, is never the switch key.
    if (key.message == WM_CHAR || key.fromLauncher) return false;
    // A key forwarded without its modifiers is matched against the modifiers held now.
    const int bits = key.modifiers.value_or(CurrentModifierBits());
    qCDebug(lcMainWnd) << "forwarded key" << key.vk << "bits" << bits;
    return IsSwitchKey(static_cast<int>(key.vk), bits);
}

void MainHotKeys::OnKeyDown(int vk, int bits) {
    // The boss key is tried first, so a key set as both emits only bossKey.
    if (MatchesHotKey(m_keys.boss, vk, bits)) {
        qCDebug(lcMainWnd) << "boss key";
        emit bossKey();
    } else if (MatchesHotKey(m_keys.sound, vk, bits)) {
        qCDebug(lcMainWnd) << "sound key";
        emit soundKey();
    }
}
