/*
 * Parses four-part versions and reads the version embedded in another program file's
 * ".orvane.version" section. It compares that version with this program's own to decide whether an
 * update may overwrite the file.
 */
#include "core/ProgramVersion.h"

#include "core/Constants.h"
#include "platform/ElfSection.h"

namespace {

constexpr std::string_view kNotePrefix = "ORVANE-VERSION ";

} // namespace

// The note itself, in this program's file. "used" keeps it although nothing
// reads it in the running program.
[[gnu::used, gnu::section(".orvane.version")]] const char kVersionNote[32] = "ORVANE-VERSION " ORVANE_VERSION_TEXT;

std::optional<ProgramVersion> ParseProgramVersion(std::string_view text) {
    ProgramVersion v;
    std::size_t part = 0, digits = 0;
    for (char c : text) {
        if (c == '.') {
            // A dot after no digits, or a fifth part, fails: "3..0.1" and "1.2.3.4.5" give
            // nothing.
            if (digits == 0 || ++part == v.parts.size()) return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 9) {
            v.parts[part] = v.parts[part] * 10 + static_cast<unsigned>(c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || part != v.parts.size() - 1) return std::nullopt;
    return v;
}

ProgramVersion RunningVersion() {
    // Parsed only once; a malformed kAppVersion becomes 0.0.0.0.
    static const ProgramVersion v = ParseProgramVersion(kAppVersion).value_or(ProgramVersion{});
    return v;
}

std::optional<ProgramVersion> ProgramFileVersion(const std::string& path) {
    const auto note = platform::ReadElfSection(path, ".orvane.version", 64);
    if (!note || note->compare(0, kNotePrefix.size(), kNotePrefix) != 0) return std::nullopt;
    std::string_view text(*note);
    text.remove_prefix(kNotePrefix.size());
    // The note is padded with zero bytes, and the version ends at the first of them.
    text = text.substr(0, text.find('\0'));
    return ParseProgramVersion(text);
}

bool MayReplaceProgram(const ProgramVersion& running, const std::string& to) {
    const auto installed = ProgramFileVersion(to);
    return !installed || *installed <= running;
}
