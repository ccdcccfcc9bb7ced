#pragma once
// The lines of the launcher's log file and where it lies.
//
// A line: local time with its offset from UTC, process id, the process's role in
// brackets, category, level, text; for example
//   2026-12-13 15:50:01.123 +0800 4711 [tab 2] orvane.web warning: page gone
#include "core/RunMode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// $XDG_STATE_HOME/6182/GameLogin (else ~/.local/state/6182/GameLogin) and the
// log's name in it.
std::string LogFolder();
inline constexpr const char* kLogFileName = "quillet3.log";

// What a process of this start does, as its log lines name it: "install",
// "portal", "main", "uninstall", "update", "tab N" (N counts from 1), "game hall".
std::string LogRole(const RunStart& start);

// A moment as the log writes it.
struct LogStamp {
    std::int64_t unixMs = 0;   // milliseconds since 1970-01-01 UTC
    int utcOffsetSeconds = 0;  // of the local time at that moment
};
// Now, in local time.
LogStamp LogStampNow();

// "YYYY-MM-DD HH:MM:SS.mmm +hhmm" into out, with no allocation (a crashing
// process uses it too); gives the length written, which is below kLogTimeSize.
inline constexpr std::size_t kLogTimeSize = 32;
std::size_t FormatLogTime(const LogStamp& stamp, char (&out)[kLogTimeSize]);

// Texts longer than this are cut (at a character's start) and marked with "…".
inline constexpr std::size_t kLogTextMax = 8192;

// One whole line ending in '\n'. Line breaks at the text's end are dropped, those
// inside become "\n" (a backslash and n) and other control characters spaces, so
// that a message is one line.
std::string LogLine(const LogStamp& stamp, long pid, std::string_view role, std::string_view category,
                    std::string_view level, std::string_view text);
