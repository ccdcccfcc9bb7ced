#pragma once
// The main window's watch on the keyboard of every program: key-downs with the
// modifiers held at that moment, for the boss key and the sound key, whatever
// window has the focus. The keys are never taken from that window.
#include "core/KeySyms.h"

#include <functional>
#include <memory>

namespace platform {
class KeyboardWatch;
}

class KeyboardHook {
public:
    // vk: the key's virtual-key code; bits: Ctrl 2, Shift 4, Alt 1 held with it.
    using KeyDown = std::function<void(int vk, int bits)>;

    explicit KeyboardHook(KeyDown onKeyDown);
    ~KeyboardHook();

    // False (and logged) when the keys of other programs cannot be seen here.
    bool Install();
    void Uninstall();
    bool IsInstalled() const;

private:
    KeyDown m_onKeyDown;
    HeldModifiers m_modifiers;
    std::unique_ptr<platform::KeyboardWatch> m_watch;
};
