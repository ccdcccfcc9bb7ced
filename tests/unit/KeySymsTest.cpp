/*
 * Checks how X11 keysyms become the virtual-key codes the hot-key code stores.
 * VirtualKeyFromKeySym maps one keysym, and VirtualKeyOfKey maps a physical key from its unshifted
 * and shifted keysyms. A sweep confirms that every code with a name in KeyName can be produced
 * from the keyboard. HeldModifiers tracks Ctrl, Shift and Alt from press and release events keyed
 * by each key's own code.
 */
#include "core/KeySyms.h"
#include "core/HotKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// Upper and lower case give one code (q and Q both 81), keypad and main keys share Enter and
// Delete, and keysyms without a code give 0, including one above 0xffff.
TEST(KeySyms, KeySymsGiveTheVirtualKeyCodes) {
    const struct {
        std::uint32_t keysym;
        int vk;
        const char* what;
    } cases[] = {
        {0xffc7, 121, "F10"},
        {0xffbe, 112, "F1"},
        {0xffc9, 123, "F12"},
        {0x0071, 81, "q"},
        {0x0051, 81, "Q"},
        {0x0061, 65, "a"},
        {0x007a, 90, "z"},
        {0x0030, 48, "0"},
        {0x0039, 57, "9"},
        {0xff09, 9, "Tab"},
        {0xfe20, 9, "ISO_Left_Tab"},
        {0xff08, 8, "BackSpace"},
        {0xffff, 46, "Delete"},
        {0xff0d, 13, "Return"},
        {0xff8d, 13, "KP_Enter"},
        {0xffe3, 17, "Control_L"},
        {0xffe4, 17, "Control_R"},
        {0xffe1, 16, "Shift_L"},
        {0xffe9, 18, "Alt_L"},
        {0xffe7, 18, "Meta_L"},
        {0xffeb, 91, "Super_L"},
        {0xffec, 92, "Super_R"},
        {0xff55, 33, "Prior"},
        {0xff56, 34, "Next"},
        {0xff51, 37, "Left"},
        {0xff54, 40, "Down"},
        {0xff63, 45, "Insert"},
        {0xffb0, 96, "KP_0"},
        {0xffb9, 105, "KP_9"},
        {0xff95, 36, "KP_Home"},
        {0xff9f, 46, "KP_Delete"},
        {0xffae, 110, "KP_Decimal"},
        {0xffaa, 106, "KP_Multiply"},
        {0xffab, 107, "KP_Add"},
        {0xffad, 109, "KP_Subtract"},
        {0xffaf, 111, "KP_Divide"},
        {0xff7f, 144, "Num_Lock"},
        {0xff14, 145, "Scroll_Lock"},
        {0xff13, 19, "Pause"},
        {0xffe5, 20, "Caps_Lock"},
        {0xff1b, 27, "Escape"},
        {0x003b, 186, "semicolon"},
        {0x003d, 187, "equal"},
        {0x002c, 188, "comma"},
        {0x002d, 189, "minus"},
        {0x002e, 190, "period"},
        {0x002f, 191, "slash"},
        {0x0060, 192, "grave"},
        {0x005b, 219, "bracketleft"},
        {0x005c, 220, "backslash"},
        {0x005d, 221, "bracketright"},
        {0x0027, 222, "apostrophe"},
        {0x0000, 0, "NoSymbol"},
        {0xfe03, 0, "ISO_Level3_Shift"},
        {0x00e9, 0, "eacute"},
        {0x1008ff12, 0, "XF86AudioMute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A zero result means the keysym cannot be used as a hot key.
        EXPECT_EQ(VirtualKeyFromKeySym(c.keysym), c.vk);
    }
}

// Neither keysym alone decides. fr &1 has no digit unshifted yet gets 49 like us 1!, fr ² gets 222
// with a NoSymbol shifted side, and the <> key gets 226 rather than the comma's 188.
TEST(KeySyms, EachPhysicalKeyHasOneCodeWhateverTheLayout) {
    // A key's keysyms without and with Shift, as xkeyboard-config's us, fr and de
    // layouts give them.
    const struct {
        // The key's keysym without Shift and with Shift, in that order.
        std::uint32_t unshifted, shifted;
        int vk;
        const char* what;
    } cases[] = {
        {0x0031, 0x0021, 49, "us 1!"},
        {0x0026, 0x0031, 49, "fr &1"},
        {0x00e9, 0x0032, 50, "fr é2"},
        {0x00e0, 0x0030, 48, "fr à0"},
        {0x0031, 0x0021, 49, "de 1!"},
        {0x0071, 0x0051, 81, "us/de q"},
        {0x0061, 0x0041, 65, "fr a (the key of the US q)"},
        {0x007a, 0x005a, 90, "de z (the key of the US y)"},
        {0xffc7, 0xffc7, 121, "F10"},
        {0x00f6, 0x00d6, 192, "de ö"},
        {0x00e4, 0x00c4, 222, "de ä"},
        {0x00fc, 0x00dc, 186, "de ü"},
        {0x00df, 0x003f, 219, "de ß"},
        {0x0023, 0x0027, 191, "de #'"},
        {0xfe52, 0x00b0, 220, "de ^°"},
        {0xfe51, 0xfe50, 221, "de ´`"},
        {0x002b, 0x002a, 187, "de +*"},
        {0x003c, 0x003e, 226, "de/fr <> (not the comma's code)"},
        {0x002c, 0x003b, 188, "de ,;"},
        {0x002c, 0x003c, 188, "us ,<"},
        {0x003b, 0x003a, 186, "us ;:"},
        {0x003b, 0x002e, 190, "fr ;."},
        {0x003a, 0x002f, 191, "fr :/"},
        {0x0021, 0x00a7, 223, "fr !§"},
        {0xfe52, 0xfe57, 221, "fr ^¨"},
        {0x0024, 0x00a3, 186, "fr $£"},
        {0x00f9, 0x0025, 192, "fr ù%"},
        {0x0029, 0x00b0, 219, "fr )°"},
        {0x002a, 0x00b5, 220, "fr *µ"},
        {0x00b2, 0x0000, 222, "fr ²"},
        {0xffb1, 0xff9c, 97, "KP_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keysyms are passed together, so the expected code belongs to the key as a whole.
        EXPECT_EQ(VirtualKeyOfKey(c.unshifted, c.shifted), c.vk);
    }
}

// Only keysyms 0 to 0xffff are tried, so a named code reached only by a larger keysym would fail
// here. Codes 1 to 255 whose KeyName is empty are skipped.
TEST(KeySyms, EveryNamedKeyCanComeFromTheKeyboard) {
    // Each code of the key-name table is reached by some keysym, so no key the
    // settings show can be set and then never seen.
    std::set<int> reached;
    for (std::uint32_t sym = 0; sym <= 0xffff; ++sym)
        if (const int vk = VirtualKeyFromKeySym(sym)) reached.insert(vk);
    for (int code = 1; code < 256; ++code) {
        if (KeyName(code).empty()) continue;
        SCOPED_TRACE(code);
        EXPECT_TRUE(reached.count(code)) << KeyName(code);
    }
}

TEST(KeySyms, ModifiersAreSetAndClearedPerKey) {
    // Key codes, the first argument of OnKey. HeldModifiers tracks each one on its own, which is
    // why releasing kCtrlR with code 0 at the end still clears it.
    constexpr std::uint32_t kCtrlL = 37, kCtrlR = 105, kShiftL = 50, kAltL = 64, kQ = 24;
    HeldModifiers held;
    held.OnKey(kCtrlL, 17, true);
    held.OnKey(kQ, 81, true); // other keys change nothing
    EXPECT_EQ(held.Bits(), kModCtrl);
    held.OnKey(kShiftL, 16, true);
    held.OnKey(kAltL, 18, true);
    EXPECT_EQ(held.Bits(), kModCtrl | kModShift | kModAlt);
    held.OnKey(kCtrlL, 17, true); // a repeat sets again, it does not toggle
    EXPECT_EQ(held.Bits(), kModCtrl | kModShift | kModAlt);
    held.OnKey(kAltL, 18, false);
    held.OnKey(kAltL, 18, false); // a release twice
    EXPECT_EQ(held.Bits(), kModCtrl | kModShift);
    held.OnKey(kCtrlR, 17, true); // both Ctrl keys down: one release leaves Ctrl held
    held.OnKey(kCtrlL, 17, false);
    EXPECT_EQ(held.Bits(), kModCtrl | kModShift);
    held.OnKey(kCtrlR, 0, false); // cleared by its key code, even if the mapping changed
    held.OnKey(kShiftL, 16, false);
    EXPECT_EQ(held.Bits(), 0);
    held.OnKey(kShiftL, 16, false); // a release whose press was never seen
    EXPECT_EQ(held.Bits(), 0);
}

} // namespace
