#pragma once
// What the settings dialog saves from the texts of its three edit boxes.
#include "platform/Result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// One box as the dialog leaves it: the text it shows and the code it recorded.
struct HotKeyBoxValue {
    std::string text;
    int recordedCode = 0;
};

// Two of the boxes show the same text.
bool HotKeyTextsConflict(const std::array<HotKeyBoxValue, 3>& boxes);

// The stored value "bits,code" of one box: code 0 when the text holds "无", else
// the recorded code; the bits of the modifier names the text holds. nullopt when
// the text is empty or ends with a space (only modifiers were pressed): the
// stored value stays as it is.
std::optional<std::string> SavedHotKeyValue(const HotKeyBoxValue& box);

// Writes the values of the boss, switch and sound boxes ("ShortKey", "AltWndKey",
// "SndKey") into the program-folder "Statistic.ini", in one write; boxes without
// a value keep theirs. An error when the file could not be written.
platform::Result<> WriteHotKeys(const std::array<HotKeyBoxValue, 3>& boxes);
