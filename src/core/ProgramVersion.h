#pragma once
// The version a program file carries in a note of its own, read without running
// it: the section ".orvane.version" holds "ORVANE-VERSION " and the version
// ("3.0.0.1"), padded with zero bytes.
#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

struct ProgramVersion {
    std::array<unsigned, 4> parts{};
    auto operator<=>(const ProgramVersion&) const = default;
};

// "a.b.c.d", each part decimal digits only (at most nine); nothing otherwise.
std::optional<ProgramVersion> ParseProgramVersion(std::string_view text);
// This program's own version.
ProgramVersion RunningVersion();
// The version noted in the program file at path; nothing for a missing, damaged or
// foreign file, or one without a well-formed note.
std::optional<ProgramVersion> ProgramFileVersion(const std::string& path);

// Whether the copy step may put the program at from (of version running) over the
// file at to: not over a newer program. A file without a note may be replaced.
bool MayReplaceProgram(const ProgramVersion& running, const std::string& to);
