/*
 * Derives each dialog box's stored "bits,code" text from what the box shows. It writes the three
 * results into the program-folder Statistic.ini in one edit, skipping boxes that give no value.
 */
#include "core/HotKeySave.h"

#include "core/HotKey.h"
#include "core/Paths.h"
#include "core/Statistics.h"
#include "platform/ProfileFile.h"

namespace {
constexpr std::array<const char*, 3> kHotKeyNames = {"ShortKey", "AltWndKey", "SndKey"};

bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
} // namespace

bool HotKeyTextsConflict(const std::array<HotKeyBoxValue, 3>& boxes) {
    return boxes[0].text == boxes[1].text || boxes[0].text == boxes[2].text || boxes[1].text == boxes[2].text;
}

std::optional<std::string> SavedHotKeyValue(const HotKeyBoxValue& box) {
    const std::string& text = box.text;
    if (text.empty() || text.back() == ' ') return std::nullopt;
    const int code = Holds(text, "无") ? 0 : box.recordedCode;
    // The bits come from the modifier names the text contains. "Ctrl  +  Shift  +  A" with
    // recorded code 65 gives "6,65", while "Ctrl  +  " ends with a space and gives nullopt.
    int bits = 0;
    if (Holds(text, "Ctrl")) bits += kModCtrl;
    if (Holds(text, "Shift")) bits += kModShift;
    if (Holds(text, "Alt")) bits += kModAlt;
    return std::to_string(bits) + "," + std::to_string(code);
}

platform::Result<> WriteHotKeys(const std::array<HotKeyBoxValue, 3>& boxes) {
    const auto path = MakeModulePath("Statistic.ini");
    if (!path) return std::unexpected(path.error());
    return platform::ProfileFile(*path).Edit([&](platform::ProfileText& file) {
        // Box i is saved under kHotKeyNames[i], so the boxes must come in the order boss, switch,
        // sound.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (const auto value = SavedHotKeyValue(boxes[i]))
                file.Set(kStatSection, kHotKeyNames[i], *value);
        return true;
    });
}
