/*
 * Table-driven checks of hot-key recording and saving, with no state shared between them.
 * RecordKey takes the focused box (or none), a key code and modifier bits, and returns an action,
 * the text the box shows and maybe a code to record. SavedHotKeyValue turns a box's text and
 * recorded code into a stored value, or nothing when the text is incomplete. HotKeyTextsConflict
 * judges three box texts together. RecordingKeyCode maps Qt keys into the code space RecordKey
 * takes.
 */
#include "core/KeyRecording.h"
#include "core/HotKey.h"
#include "core/HotKeySave.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

using Action = KeyRecord::Action;
// Short names for the three boxes; several rows differ only by box, e.g. F12 with Ctrl shows "无"
// in the boss box but "Ctrl  +  " in the switch box.
constexpr auto kBoss = HotKeyBox::Boss;
constexpr auto kSwitch = HotKeyBox::Switch;
constexpr auto kSound = HotKeyBox::Sound;
// Lets an absent recorded code sit in a plain int column: the check maps an empty optional to -1
// through value_or, so a row expecting kNoCode passes when RecordKey records nothing.
constexpr int kNoCode = -1;

// Each row is one press. Rows with a box show its text and whether a code is recorded. Rows
// without one only choose between Consume and Default.
TEST(KeyRecording, PressesInTheBoxesAndElsewhere) {
    const struct {
        const char* what;
        // std::nullopt means no hot-key box has focus; those rows expect empty text and no
        // recorded code.
        std::optional<HotKeyBox> box;
        int code, bits;
        Action action;
        const char* text;
        int recorded; // kNoCode: the box keeps its code
    } cases[] = {
        {"Ctrl+Shift+Q", kSound, 81, kModCtrl | kModShift, Action::Show, "Ctrl  +  Shift  +  Q", 81},
        {"Ctrl+Alt+Q (not a system key)", kBoss, 81, kModCtrl | kModAlt, Action::Show, "Ctrl  +  Alt  +  Q",
         81},
        {"F10", kBoss, 121, 0, Action::Show, "F10", 121},
        {"Alt+F10", kBoss, 121, kModAlt, Action::Show, "Alt  +  F10", 121},
        {"Alt alone", kBoss, 18, 0, Action::Show, "Alt  +  ", kNoCode},
        {"Alt+letter is not looked at", kBoss, 81, kModAlt, Action::Consume, "", kNoCode},
        {"Alt+Shift+letter", kSound, 81, kModAlt | kModShift, Action::Consume, "", kNoCode},
        {"Ctrl alone", kBoss, 17, 0, Action::Show, "Ctrl  +  ", kNoCode},
        {"Shift with Ctrl held", kSwitch, 16, kModCtrl, Action::Show, "Ctrl  +  Shift  +  ", kNoCode},
        {"Back", kBoss, 8, kModCtrl, Action::Show, "无", kNoCode},
        {"Del", kSwitch, 46, 0, Action::Show, "无", kNoCode},
        {"LWin", kSound, 91, 0, Action::Show, "无", kNoCode},
        {"RWin", kBoss, 92, kModShift, Action::Show, "无", kNoCode},
        {"F12 in the boss box", kBoss, 123, kModCtrl, Action::Show, "无", kNoCode},
        {"F12 in the sound box", kSound, 123, 0, Action::Show, "无", kNoCode},
        {"F12 in the switch box", kSwitch, 123, kModCtrl, Action::Show, "Ctrl  +  ", kNoCode},
        {"F12 alone in the switch box", kSwitch, 123, 0, Action::Show, "", kNoCode},
        {"Tab in the switch box", kSwitch, 9, kModCtrl, Action::Show, "Ctrl  +  Tab", 9},
        {"Tab in the boss box", kBoss, 9, 0, Action::Show, "", kNoCode},
        {"Tab in the sound box", kSound, 9, kModCtrl, Action::Show, "Ctrl  +  ", kNoCode},
        {"F11", kSound, 122, 0, Action::Show, "F11", 122},
        {"Num 5", kBoss, 101, 0, Action::Show, "Num 5", 101},
        {"Pause is not recordable", kBoss, 19, kModShift, Action::Show, "Shift  +  ", kNoCode},
        {"Esc in a box", kBoss, 27, 0, Action::Consume, "", kNoCode},
        {"Enter in a box", kSwitch, 13, kModCtrl, Action::Consume, "", kNoCode},
        {"Esc elsewhere", std::nullopt, 27, 0, Action::Consume, "", kNoCode},
        {"Enter elsewhere", std::nullopt, 13, 0, Action::Consume, "", kNoCode},
        {"a letter elsewhere", std::nullopt, 81, kModCtrl, Action::Default, "", kNoCode},
        {"Alt+letter elsewhere", std::nullopt, 81, kModAlt, Action::Default, "", kNoCode},
        {"Space elsewhere", std::nullopt, 32, 0, Action::Default, "", kNoCode},
    };
    for (const auto& c : cases) {
        // Tags any failed expectation with the row's name, so a failure in the loop points at its
        // case.
        SCOPED_TRACE(c.what);
        const KeyRecord r = RecordKey(c.box, c.code, c.bits);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.text, c.text);
        // Compares the code, not just its presence, so a box that records the wrong key fails
        // here.
        EXPECT_EQ(r.code.value_or(kNoCode), c.recorded);
    }
}

// Backtab, which Qt reports for Shift+Tab, must give Tab's 9, and the Super keys must give the
// codes the LWin and RWin rows use.
TEST(KeyRecording, WindowsKeysFromQt) {
    EXPECT_EQ(RecordingKeyCode(Qt::Key_Super_L, false), 91);
    EXPECT_EQ(RecordingKeyCode(Qt::Key_Super_R, false), 92);
    EXPECT_EQ(RecordingKeyCode(Qt::Key_Q, false), 81);
    EXPECT_EQ(RecordingKeyCode(Qt::Key_Backtab, false), 9);
}

// A complete text saves a value, while a dangling modifier or an empty text gives nullopt and must
// not be saved.
TEST(HotKeySave, ValuesAndConflicts) {
    const struct {
        const char* text;
        int recorded;
        std::optional<std::string> value;
    } cases[] = {
        {"Ctrl  +  Shift  +  Q", 81, "6,81"},
        {"Alt  +  F10", 121, "1,121"},
        {"F10", 121, "0,121"},
        {"Ctrl  +  Tab", 9, "2,9"},
        {"无", 81, "0,0"}, // "无" saves no key, whatever was recorded before
        {"Ctrl  +  ", 81, std::nullopt},
        {"Alt  +  ", 81, std::nullopt},
        {"", 81, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SavedHotKeyValue({c.text, c.recorded}), c.value);
    }
    // Equal texts conflict even when they mean no key: two "无" boxes or two empty boxes count, as
    // do two F10s; three distinct keys do not.
    EXPECT_TRUE(HotKeyTextsConflict({{{"无", 0}, {"F10", 121}, {"无", 0}}}));
    EXPECT_TRUE(HotKeyTextsConflict({{{"F10", 121}, {"F10", 121}, {"Q", 81}}}));
    EXPECT_TRUE(HotKeyTextsConflict({{{"A", 65}, {"", 0}, {"", 0}}}));
    EXPECT_FALSE(HotKeyTextsConflict({{{"F10", 121}, {"Ctrl  +  Tab", 9}, {"Ctrl  +  Q", 81}}}));
}

} // namespace
