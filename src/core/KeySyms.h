#pragma once
// X keysyms (the X protocol's key symbols, as the keyboard mapping gives them for
// a key code) to the virtual-key codes of the hot keys, and the modifier keys held
// down, tracked from raw key events that carry no modifier state.
#include <cstdint>
#include <map>

// The virtual-key code of a keysym; 0 for keysyms without one. Letters map to
// their capital's code whatever their case; the number pad's keys to the pad's
// codes (its digits to "Num 0".."Num 9", its arrows and Home/End to the plain ones).
int VirtualKeyFromKeySym(std::uint32_t keysym);

// The virtual-key code of a physical key from the keysyms its layout gives it
// without and with Shift, so that each key has one code whatever the layout and
// whatever Shift does: the digit row of AZERTY ("&" and "1") is 49, the German
// "<>" key 226 (not the comma's 188), "ö" 192, as Windows names them.
int VirtualKeyOfKey(std::uint32_t unshifted, std::uint32_t shifted);

// The modifier bit (Ctrl 2, Shift 4, Alt 1) a virtual-key code stands for; 0 for
// other keys.
int ModifierBitOfVirtualKey(int vk);

// The modifiers held down, from their own presses and releases: a press sets, a
// release clears, per physical key (left and right Ctrl count apart), so a release
// that arrives twice, or one whose press was never seen, changes nothing wrong.
class HeldModifiers {
public:
    // A key (its X key code) went down or up; vk is its virtual-key code. A
    // release clears its key code whatever the code stands for now.
    void OnKey(std::uint32_t keycode, int vk, bool down);
    // Ctrl 2, Shift 4 and Alt 1 for each held.
    int Bits() const;
    void Clear() { m_held.clear(); }

private:
    std::map<std::uint32_t, int> m_held; // key code -> its modifier bit
};
