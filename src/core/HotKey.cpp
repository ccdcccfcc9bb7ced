/*
 * Reads the three hot keys from the "Orvn" section of the program-folder Statistic.ini, turning
 * each stored "bits,code" text into a HotKey. It also names virtual-key codes for display. It
 * converts Qt key values and modifier flags into the same codes and bits, so MatchesHotKey can
 * compare a key event with a stored key. ReadHotKeys parses all three keys from one read of the
 * file, while ReadHotKey reads it again on each call.
 */
#include "core/HotKey.h"

#include "core/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/TextUtil.h"

#include <QGuiApplication>
#include <Qt>

namespace {

// _wtoi: leading blanks, optional sign, digits; 0 without digits.
int ToInt(std::string_view s) {
    return static_cast<int>(platform::WcstolBase10(s));
}

} // namespace

// Examples: "2,9" gives bits 2 and code 9, and "5" gives bits 5 and code 0. An empty text gives
// bits 0 and code 0, and "2,300" gives bits 2 and code 0.
HotKey ParseHotKey(std::string_view text) {
    HotKey k;
    auto comma = text.find(',');
    if (text.empty() || comma == std::string_view::npos) {
        k.bits = ToInt(text);
        k.code = 0;
        return k;
    }
    k.bits = ToInt(text.substr(0, comma));
    // Only the first comma splits: in "2,9,1" the code side is "9,1", which ToInt stops reading at
    // the comma, giving 9.
    k.code = ToInt(text.substr(comma + 1));
    // A key code is a byte: anything else (negative, twenty digits) is no key.
    if (k.code < 0 || k.code > 255) k.code = 0;
    return k;
}

namespace {
platform::ProfileText ReadHotKeyFile() {
    // A program path without a folder reads as an empty file: every key its default.
    return platform::ProfileFile(MakeModulePath("Statistic.ini").value_or("")).Read();
}

HotKey HotKeyOf(const platform::ProfileText& file, std::string_view key, std::string_view def) {
    return ParseHotKey(file.GetString("Orvn", key, def, 32));
}
} // namespace

HotKey ReadHotKey(std::string_view key, std::string_view def) {
    return HotKeyOf(ReadHotKeyFile(), key, def);
}

HotKeySet ReadHotKeys() {
    const platform::ProfileText file = ReadHotKeyFile(); // one read for the three keys
    // These defaults make the boss key F10 with no modifiers (121), the switch key Ctrl+Tab (bits
    // 2, code 9) and the sound key Ctrl+Q (bits 2, code 81).
    return {HotKeyOf(file, "ShortKey", "0,121"), HotKeyOf(file, "AltWndKey", "2,9"),
            HotKeyOf(file, "SndKey", "2,81")};
}

bool MatchesHotKey(const HotKey& key, int code, int bits) {
    // Both code and bits must be equal. With the key {2, 9}, Ctrl+Tab (bits 2) matches, but
    // Ctrl+Shift+Tab (bits 6) does not. The code != 0 test keeps a stored "no key" from matching
    // an event that reports 0.
    return code != 0 && key.code == code && key.bits == bits;
}

std::string KeyName(int code) {
    if (code >= 48 && code <= 57) return std::string(1, static_cast<char>(code));
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>(code));
    if (code >= 96 && code <= 105) return "Num " + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    switch (code) {
    case 8:
        return "Back";
    case 9:
        return "Tab";
    case 13:
        return "Enter";
    case 16:
        return "Shift";
    case 17:
        return "Ctrl";
    case 18:
        return "Alt";
    case 19:
        return "Pause Break";
    case 20:
        return "Caps";
    case 27:
        return "Esc";
    case 33:
        return "Page Up";
    case 34:
        return "Page Down";
    case 35:
        return "End";
    case 36:
        return "Home";
    case 37:
        return "Left";
    case 38:
        return "Up";
    case 39:
        return "Right";
    case 40:
        return "Down";
    case 45:
        return "Insert";
    case 46:
        return "Del";
    case 91:
        return "LWin";
    case 92:
        return "RWin";
    case 106:
        return "Num *";
    case 107:
        return "Num +";
    case 109:
        return "Num -";
    case 110:
        return "Num Del";
    case 111:
        return "Num /";
    case 144:
        return "Num Lock";
    case 145:
        return "Scroll Lock";
    case 186:
        return ";";
    case 187:
        return "+";
    case 188:
        return ",";
    case 189:
        return "-";
    case 190:
        return ".";
    case 191:
        return "/";
    case 192:
        return "`";
    case 219:
        return "[";
    case 220:
        return "\\";
    case 221:
        return "]";
    case 222:
        return "'";
    default:
        return {};
    }
}

std::string HotKeyText(int code, int bits) {
    // A code without a name (one edited into the file) shows as no key, not as
    // modifiers without one.
    if (code == 0 || KeyName(code).empty()) return "无";
    // Modifiers always come in the order Ctrl, Shift, Alt, so code 65 with bits 7 gives "Ctrl  +
    // Shift  +  Alt  +  A".
    std::string s;
    if (bits & kModCtrl) s += "Ctrl  +  ";
    if (bits & kModShift) s += "Shift  +  ";
    if (bits & kModAlt) s += "Alt  +  ";
    return s + KeyName(code);
}

bool IsHotKeyCode(int code) {
    // F1..F11 are taken but F12 (123) is not. Tab, Back, Del, Space and the Windows keys are not
    // taken either, so RecordKey records none of them except Tab in the switch box.
    return (code >= 112 && code <= 122) || (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
           (code >= 33 && code <= 40) || code == 45 || code == 20 || (code >= 186 && code <= 192) ||
           (code >= 219 && code <= 222) || code == 144 || (code >= 96 && code <= 107) ||
           (code >= 109 && code <= 111);
}

int VirtualKeyFromQtKey(int qtKey, bool keypad) {
    // On the pad, digits become 96..105 and Period or Delete become the pad's decimal key 110.
    // Other pad keys fall through to the plain mapping, so the pad's arrows give 37..40.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Delete:
            return 110;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Enter:
            return 13;
        default:
            break; // the pad's arrows and Home/End with Num Lock off
        }
    }
    // Shifted symbols map to the key they are typed on: Colon gives 186 like Semicolon, and
    // Question gives 191 like Slash.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey; // '0'..'9' as the codes 48..57
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey; // 'A'..'Z' as 65..90
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9; // Shift+Tab arrives as Backtab
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        return 0;
    }
}

int ModifierBitsFromQt(int qtModifiers) {
    // Only Ctrl, Shift and Alt count, and the Meta and keypad flags are dropped, so Ctrl+Shift
    // gives 2 | 4 = 6.
    int bits = 0;
    if (qtModifiers & Qt::ControlModifier) bits |= kModCtrl;
    if (qtModifiers & Qt::ShiftModifier) bits |= kModShift;
    if (qtModifiers & Qt::AltModifier) bits |= kModAlt;
    return bits;
}

int CurrentModifierBits() {
    return ModifierBitsFromQt(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}
