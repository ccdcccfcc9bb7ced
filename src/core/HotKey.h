#pragma once
// Hot keys: modifier bits (Ctrl 2, Shift 4, Alt 1) and a virtual-key code, stored
// in "Statistic.ini" beside the program as "bits,code".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kModAlt = 1;
inline constexpr int kModCtrl = 2;
inline constexpr int kModShift = 4;

struct HotKey {
    int bits = -1;
    int code = -1; // -1 until loaded: matches nothing; 0: no key
    bool operator==(const HotKey&) const = default;
};

// The three hot keys of a process, in the order boss, window switch, sound.
struct HotKeySet {
    HotKey boss;
    HotKey altWnd;
    HotKey sound;
};

// "bits,code" read like _wtoi on both sides; without a comma the whole text gives
// the bits and the code is 0, and so is a code outside 0..255.
HotKey ParseHotKey(std::string_view text);
// One stored hot key of the program-folder "Statistic.ini", with its default.
HotKey ReadHotKey(std::string_view key, std::string_view def);
// "ShortKey" (default "0,121"), "AltWndKey" ("2,9") and "SndKey" ("2,81").
HotKeySet ReadHotKeys();

// A key-down matches when its code equals the key's and the modifier bits are
// exactly the key's; code 0 never matches.
bool MatchesHotKey(const HotKey& key, int code, int bits);

// The display name of a virtual-key code; empty for codes without one.
std::string KeyName(int code);
// "无" for code 0 or a code without a name, else "Ctrl  +  ", "Shift  +  ",
// "Alt  +  " as set, then the name.
std::string HotKeyText(int code, int bits);
// Keys the settings dialog records (the window-switch key may also be Tab).
bool IsHotKeyCode(int code);

// The virtual-key code of a Qt key (Qt::Key values); keypad tells the number pad
// apart. 0 for keys without one.
int VirtualKeyFromQtKey(int qtKey, bool keypad);
// The modifier bits of Qt keyboard modifiers (Qt::KeyboardModifiers as int).
int ModifierBitsFromQt(int qtModifiers);
// The modifier bits of the keys held down now, wherever they were pressed (the
// keyboard's state as the display server knows it).
int CurrentModifierBits();
