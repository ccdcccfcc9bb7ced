// The boss key and the sound key from any program.
#include "mainwnd/KeyboardHook.h"

#include "mainwnd/Log.h"
#include "platform/KeyboardWatch.h"

KeyboardHook::KeyboardHook(KeyDown onKeyDown) : m_onKeyDown(std::move(onKeyDown)) {
    m_watch = std::make_unique<platform::KeyboardWatch>([this](const platform::KeyboardWatch::RawKey& key) {
        const int vk = VirtualKeyOfKey(key.keysym, key.shifted);
        // The modifiers held before this key: a modifier's own press is matched
        // without itself, as a key-down's state reads on the keyboard.
        const int bits = m_modifiers.Bits();
        m_modifiers.OnKey(key.keycode, vk, key.down);
        if (key.down && vk) m_onKeyDown(vk, bits);
    });
}

KeyboardHook::~KeyboardHook() = default;

bool KeyboardHook::Install() {
    m_modifiers.Clear();
    if (m_watch->Start()) return true;
    qCWarning(lcMainWnd) << "the keys of other programs cannot be watched: no boss key and no sound key";
    return false;
}

void KeyboardHook::Uninstall() {
    m_watch->Stop();
}

bool KeyboardHook::IsInstalled() const {
    return m_watch->IsWatching();
}
