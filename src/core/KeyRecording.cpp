/*
 * Decides what a key press in the settings dialog does and what text a hot-key box then shows. It
 * also maps Qt or X key values to the virtual-key codes that boxes record. RecordingKeyCode gives
 * the code that RecordKey takes along with the held modifier bits.
 */
#include "core/KeyRecording.h"

#include "core/HotKey.h"
#include "core/KeySyms.h"
#include "platform/KeyboardLayout.h"

#include <Qt>

namespace {

constexpr int kVkBack = 8, kVkTab = 9, kVkEnter = 13, kVkShift = 16, kVkCtrl = 17, kVkAlt = 18, kVkEsc = 27,
              kVkDel = 46, kVkLWin = 91, kVkRWin = 92, kVkF10 = 121, kVkF12 = 123;

// A press with Alt held, unless Ctrl is held too, and F10 arrive as system keys.
bool IsSystemKey(int code, int bits) {
    return code == kVkF10 || ((bits & kModAlt) && !(bits & kModCtrl));
}

int WithOwnModifier(int code, int bits) {
    if (code == kVkCtrl) return bits | kModCtrl;
    if (code == kVkShift) return bits | kModShift;
    if (code == kVkAlt) return bits | kModAlt;
    return bits;
}

} // namespace

KeyRecord RecordKey(std::optional<HotKeyBox> box, int code, int bits) {
    // Pressing Alt alone gives bits 1 here, so the box shows "Alt  +  " with no name. That
    // trailing space makes SavedHotKeyValue keep the stored value.
    bits = WithOwnModifier(code, bits);
    KeyRecord r;
    // Alt+A (code 65, bits 1) is swallowed in a box. Ctrl+Alt+A (bits 3) is not a system key and
    // shows "Ctrl  +  Alt  +  A".
    if (IsSystemKey(code, bits) && code != kVkF10 && code != kVkAlt) {
        // Not looked at; in a box it is still not typed.
        r.action = box ? KeyRecord::Action::Consume : KeyRecord::Action::Default;
        return r;
    }
    if (code == kVkEsc || code == kVkEnter) {
        r.action = KeyRecord::Action::Consume;
        return r;
    }
    if (!box) return r;
    r.action = KeyRecord::Action::Show;
    if (code == kVkBack || code == kVkDel || code == kVkLWin || code == kVkRWin ||
        (code == kVkF12 && *box != HotKeyBox::Switch)) {
        r.text = "无";
        return r;
    }
    std::string name;
    // A code the box does not take leaves the code unset and the name empty, so Space alone shows
    // an empty text.
    if (IsHotKeyCode(code) || (*box == HotKeyBox::Switch && code == kVkTab)) {
        r.code = code;
        name = KeyName(code);
    }
    if (bits & kModCtrl) r.text += "Ctrl  +  ";
    if (bits & kModShift) r.text += "Shift  +  ";
    if (bits & kModAlt) r.text += "Alt  +  ";
    r.text += name;
    return r;
}

int RecordingKeyCode(int qtKey, bool keypad, std::uint32_t keycode) {
    // The number pad's keys follow Num Lock, which Qt has read already.
    if (keycode && !keypad) {
        const platform::KeyLevels levels = platform::KeyLevelsOf(keycode);
        if (const int vk = VirtualKeyOfKey(levels.unshifted, levels.shifted)) return vk;
    }
    return RecordingKeyCode(qtKey, keypad);
}

int RecordingKeyCode(int qtKey, bool keypad) {
    if (qtKey == Qt::Key_Super_L) return kVkLWin;
    if (qtKey == Qt::Key_Super_R) return kVkRWin;
    return VirtualKeyFromQtKey(qtKey, keypad);
}
