/*
 * Tests hot-key handling: ParseHotKey reads a stored "bits,code" text, MatchesHotKey compares a
 * pressed key with a hot key, HotKeyText and KeyName give display texts, and VirtualKeyFromQtKey
 * and ModifierBitsFromQt translate Qt key events. ReadHotKeys reads Statistic.ini from the
 * program's folder and falls back to defaults for missing entries. The last test writes and
 * deletes that file itself, so it starts and ends without one.
 */
#include "core/HotKey.h"
#include "core/Paths.h"
#include "support/TempHome.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

// A text without a comma is all bits. Leading blanks are accepted and text after the digits is
// ignored. A code that is negative, too large for a number, above 255 or not a number becomes 0,
// while the bits already read are kept.
TEST(HotKey, ParsingAndMatching) {
    const struct {
        const char* text;
        int bits, code;
    } cases[] = {
        {"0,121", 0, 121},
        {"2,9", 2, 9},
        {"6,81", 6, 81},
        {"121", 121, 0}, // no comma: bits only
        {"", 0, 0},
        {"x,y", 0, 0},
        {" 2, 81", 2, 81},
        {"2,81abc", 2, 81},
        // Hostile stored values: no key.
        {"7,-81", 7, 0},
        {"7,99999999999999999999", 7, 0},
        {"7,-99999999999999999999", 7, 0},
        {"7,256", 7, 0},
        {"7,text", 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HotKey k = ParseHotKey(c.text);
        EXPECT_EQ(k.bits, c.bits);
        EXPECT_EQ(k.code, c.code);
    }
    // The code must be equal and the bits must be exactly equal; a superset of modifiers does not
    // match.
    EXPECT_TRUE(MatchesHotKey({2, 9}, 9, 2));
    EXPECT_FALSE(MatchesHotKey({2, 9}, 9, 6)); // an extra modifier prevents the match
    EXPECT_FALSE(MatchesHotKey({0, 0}, 0, 0)); // no key never matches
    EXPECT_FALSE(MatchesHotKey({}, 121, 0));   // not loaded
}

TEST(HotKey, TextsAndNames) {
    // Code 0 gives the no-key text whatever the bits. Otherwise modifier names and the key name
    // are joined with two blanks on each side of '+'.
    EXPECT_EQ(HotKeyText(0, 6), "无");
    EXPECT_EQ(HotKeyText(81, 6), "Ctrl  +  Shift  +  Q");
    EXPECT_EQ(HotKeyText(121, 1), "Alt  +  F10");
    EXPECT_EQ(HotKeyText(9, 2), "Ctrl  +  Tab");
    // Codes without a name, including negative ones and ones beyond 255, give the same no-key text
    // as code 0.
    for (int nameless : {7, 124, 255, -5, 1 << 20})
        EXPECT_EQ(HotKeyText(nameless, 7), "无") << nameless;
    EXPECT_EQ(KeyName(105), "Num 9");
    EXPECT_EQ(KeyName(220), "\\");
    EXPECT_EQ(KeyName(124), "");
    // 123 and 9 are refused as hot-key codes, while 122 is allowed.
    EXPECT_FALSE(IsHotKeyCode(123)); // F12
    EXPECT_FALSE(IsHotKeyCode(9));
    EXPECT_TRUE(IsHotKeyCode(122));
}

TEST(HotKey, QtKeysToVirtualKeys) {
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Tab, false), 9);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Backtab, false), 9);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Q, false), 81);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F10, false), 121);
    // The second argument selects the keypad: keypad 5 maps to 101, the digit 5 to 53.
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_5, true), 101);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_5, false), 53);
    EXPECT_EQ(ModifierBitsFromQt(Qt::ControlModifier | Qt::AltModifier), 3);
}

TEST(HotKey, ReadFromTheProgramFolderWithDefaults) {
    // The unit-test program's own folder is the program folder here.
    const std::string path = MakeModulePath("Statistic.ini").value_or("");
    ASSERT_FALSE(path.empty());
    // The file is removed first so that the defaults are what ReadHotKeys returns.
    std::remove(path.c_str());
    HotKeySet d = ReadHotKeys();
    EXPECT_EQ(d.boss, (HotKey{0, 121}));
    EXPECT_EQ(d.altWnd, (HotKey{2, 9}));
    EXPECT_EQ(d.sound, (HotKey{2, 81}));
    // "ShortKey=121" has no comma, so it parses as bits 121 with code 0, which is no key.
    TempHome::WriteFile(path, "[Orvn]\r\nShortKey=121\r\nSndKey=6,81\r\n");
    HotKeySet s = ReadHotKeys();
    EXPECT_EQ(s.boss, (HotKey{121, 0}));
    EXPECT_EQ(s.sound, (HotKey{6, 81}));
    // Almost a megabyte of digits, and text, read as no key.
    TempHome::WriteFile(path, "[Orvn]\nSndKey=7," + std::string(1000000, '9') + "\nShortKey=3,F10\n");
    s = ReadHotKeys();
    EXPECT_EQ(HotKeyText(s.sound.code, s.sound.bits), "无");
    EXPECT_EQ(HotKeyText(s.boss.code, s.boss.bits), "无");
    // The file is removed again so that later tests see the defaults.
    std::remove(path.c_str());
}

} // namespace
