#include "core/KeySyms.h"

#include "core/HotKey.h"

#include <algorithm>
#include <utility>

namespace {

// Keysyms outside the ranges of VirtualKeyFromKeySym, with their codes.
constexpr std::pair<std::uint32_t, int> kKeySyms[] = {
    {0xff08, 8},   // BackSpace
    {0xff09, 9},   // Tab
    {0xfe20, 9},   // ISO_Left_Tab (Shift+Tab)
    {0xff0d, 13},  // Return
    {0xff8d, 13},  // KP_Enter
    {0xffe1, 16},  // Shift_L
    {0xffe2, 16},  // Shift_R
    {0xffe3, 17},  // Control_L
    {0xffe4, 17},  // Control_R
    {0xffe9, 18},  // Alt_L
    {0xffea, 18},  // Alt_R
    {0xffe7, 18},  // Meta_L (the Alt key of some keymaps)
    {0xffe8, 18},  // Meta_R
    {0xff13, 19},  // Pause
    {0xff6b, 19},  // Break
    {0xffe5, 20},  // Caps_Lock
    {0xff1b, 27},  // Escape
    {0x0020, 32},  // space
    {0xff55, 33},  // Prior (Page Up)
    {0xff56, 34},  // Next (Page Down)
    {0xff57, 35},  // End
    {0xff50, 36},  // Home
    {0xff51, 37},  // Left
    {0xff52, 38},  // Up
    {0xff53, 39},  // Right
    {0xff54, 40},  // Down
    {0xff63, 45},  // Insert
    {0xffff, 46},  // Delete
    {0xff9a, 33},  // KP_Prior
    {0xff9b, 34},  // KP_Next
    {0xff9c, 35},  // KP_End
    {0xff95, 36},  // KP_Home
    {0xff96, 37},  // KP_Left
    {0xff97, 38},  // KP_Up
    {0xff98, 39},  // KP_Right
    {0xff99, 40},  // KP_Down
    {0xff9e, 45},  // KP_Insert
    {0xff9f, 46},  // KP_Delete
    {0xffeb, 91},  // Super_L
    {0xffec, 92},  // Super_R
    {0xffaa, 106}, // KP_Multiply
    {0xffab, 107}, // KP_Add
    {0xffad, 109}, // KP_Subtract
    {0xffae, 110}, // KP_Decimal
    {0xffac, 110}, // KP_Separator (the pad's comma on some layouts)
    {0xffaf, 111}, // KP_Divide
    {0xff7f, 144}, // Num_Lock
    {0xff14, 145}, // Scroll_Lock
    {0x003b, 186}, // semicolon
    {0x003a, 191}, // colon (unshifted: the ":/" key of AZERTY)
    {0x003d, 187}, // equal
    {0x002b, 187}, // plus
    {0x002c, 188}, // comma
    {0x003c, 226}, // less (unshifted: the "<>" key of 102-key keyboards)
    {0x002d, 189}, // minus
    {0x005f, 189}, // underscore
    {0x002e, 190}, // period
    {0x003e, 190}, // greater
    {0x002f, 191}, // slash
    {0x003f, 191}, // question
    {0x0060, 192}, // grave
    {0x007e, 192}, // asciitilde
    {0x005b, 219}, // bracketleft
    {0x007b, 219}, // braceleft
    {0x005c, 220}, // backslash
    {0x007c, 220}, // bar
    {0x005d, 221}, // bracketright
    {0x007d, 221}, // braceright
    {0x0027, 222}, // apostrophe
    {0x0022, 222}, // quotedbl
    // The further keys of German and French keyboards, as Windows names them
    // for those layouts.
    {0x00fc, 186}, // udiaeresis
    {0x0024, 186}, // dollar (AZERTY "$£")
    {0x0023, 191}, // numbersign (German "#'")
    {0x00f6, 192}, // odiaeresis
    {0x00f9, 192}, // ugrave (AZERTY "ù%")
    {0x00df, 219}, // ssharp
    {0x0029, 219}, // parenright (AZERTY ")°")
    {0xfe52, 220}, // dead_circumflex (German "^°")
    {0x005e, 220}, // asciicircum
    {0x002a, 220}, // asterisk (AZERTY "*µ")
    {0xfe51, 221}, // dead_acute (German "´`")
    {0x00b4, 221}, // acute
    {0x00e4, 222}, // adiaeresis
    {0x00b2, 222}, // twosuperior (AZERTY "²")
    {0x0021, 223}, // exclam (AZERTY "!§")
};

// Keys whose unshifted keysym names another key on another layout: told apart by
// their shifted keysym.
struct KeyPair {
    std::uint32_t unshifted, shifted;
    int vk;
};
constexpr KeyPair kKeyPairs[] = {
    {0x003b, 0x002e, 190}, // AZERTY ";."
    {0xfe52, 0xfe57, 221}, // AZERTY "^¨" (dead keys)
    {0x005e, 0x00a8, 221}, // AZERTY "^¨"
};

bool IsDigit(std::uint32_t keysym) {
    return keysym >= 0x30 && keysym <= 0x39;
}

bool IsLetter(std::uint32_t keysym) {
    return (keysym >= 0x41 && keysym <= 0x5a) || (keysym >= 0x61 && keysym <= 0x7a);
}

} // namespace

int VirtualKeyFromKeySym(std::uint32_t keysym) {
    if (keysym >= 0x30 && keysym <= 0x39) return static_cast<int>(keysym);                    // 0..9
    if (keysym >= 0x41 && keysym <= 0x5a) return static_cast<int>(keysym);                    // A..Z
    if (keysym >= 0x61 && keysym <= 0x7a) return static_cast<int>(keysym - 0x20);             // a..z
    if (keysym >= 0xffb0 && keysym <= 0xffb9) return 96 + static_cast<int>(keysym - 0xffb0);  // KP_0..KP_9
    if (keysym >= 0xffbe && keysym <= 0xffd5) return 112 + static_cast<int>(keysym - 0xffbe); // F1..F24
    const auto* it = std::find_if(std::begin(kKeySyms), std::end(kKeySyms),
                                  [keysym](const auto& e) { return e.first == keysym; });
    return it == std::end(kKeySyms) ? 0 : it->second;
}

int VirtualKeyOfKey(std::uint32_t unshifted, std::uint32_t shifted) {
    for (const KeyPair& p : kKeyPairs)
        if (p.unshifted == unshifted && p.shifted == shifted) return p.vk;
    // The digit row of AZERTY types its digits with Shift.
    if (!IsDigit(unshifted) && !IsLetter(unshifted) && IsDigit(shifted)) return static_cast<int>(shifted);
    return VirtualKeyFromKeySym(unshifted);
}

int ModifierBitOfVirtualKey(int vk) {
    switch (vk) {
    case 16:
        return kModShift;
    case 17:
        return kModCtrl;
    case 18:
        return kModAlt;
    default:
        return 0;
    }
}

void HeldModifiers::OnKey(std::uint32_t keycode, int vk, bool down) {
    if (!down) {
        m_held.erase(keycode);
        return;
    }
    if (const int bit = ModifierBitOfVirtualKey(vk)) m_held[keycode] = bit;
}

int HeldModifiers::Bits() const {
    int bits = 0;
    for (const auto& [keycode, bit] : m_held)
        bits |= bit;
    return bits;
}
