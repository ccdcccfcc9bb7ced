#pragma once
// How the settings dialog records a hot key from a key press in one of its three
// edit boxes: which presses it looks at, which keys a box takes, and the text the
// box then shows.
#include <cstdint>
#include <optional>
#include <string>

// The settings dialog's three edit boxes.
enum class HotKeyBox { Boss, Switch, Sound };

struct KeyRecord {
    enum class Action {
        Default, // not the dialog's: the focused control's usual handling
        Consume, // swallowed without effect
        Show,    // the box shows `text` (and records `code` when set); the key is swallowed
    };
    Action action = Action::Default;
    std::string text;
    std::optional<int> code; // the box's new recorded code; unset: it keeps its code
};

// A key press: its virtual-key code and the modifier bits held with it (a
// modifier key counts as held while it is being pressed). box: the edit box
// with the focus, none when another control has it.
//
// A press with Alt held (and Ctrl not) arrives as a system key and is looked at
// only for F10 and Alt itself; Esc and Enter are swallowed everywhere. In a box,
// Back, Del and the Windows keys (and F12 outside the switch box) show "无" and
// keep the recorded code; any other key shows the held modifiers followed by its
// name when the box takes it (the switch box also takes Tab), and records it.
KeyRecord RecordKey(std::optional<HotKeyBox> box, int code, int bits);

// The virtual-key code of a Qt key as the settings dialog records it: as
// VirtualKeyFromQtKey, with the Super keys as the Windows keys.
int RecordingKeyCode(int qtKey, bool keypad);
// The same from the physical key where the display tells it (keycode: the X key
// code, a key event's native scan code; 0 for none): its code in the current
// layout, as the key watch sees it, so that Shift+1 records 49 and the digit row
// of AZERTY records its digits.
int RecordingKeyCode(int qtKey, bool keypad, std::uint32_t keycode);
