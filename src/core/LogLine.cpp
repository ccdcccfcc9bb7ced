/*
 * Builds the launcher's log lines: the log folder, a role name per run mode, a timestamp with its
 * UTC offset, and one text line per message. FormatLogTime writes into a fixed caller array with
 * no allocation or time zone lookup. LogLine adds the pid, role, category and level, cuts long
 * text at a character boundary and keeps each message on one line.
 */
#include "core/LogLine.h"

#include "platform/ShellFolders.h"

#include <chrono>
#include <ctime>

std::string LogFolder() {
    return platform::ShellFolders::State() + "/6182/GameLogin";
}

std::string LogRole(const RunStart& start) {
    switch (start.mode) {
    case RunMode::FirstRun: return "install";
    case RunMode::WebPortal: return "portal";
    case RunMode::Shortcut:
    case RunMode::Installed: return "main";
    case RunMode::Uninstall: return "uninstall";
    case RunMode::UpdateRestart: return "update";
    // Tabs count from one, so a window with two parent tabs logs as "tab 3".
    case RunMode::NewGameWindow: return "tab " + std::to_string(start.nParentTabs + 1);
    case RunMode::GameHall: return "game hall";
    }
    return "main";
}

LogStamp LogStampNow() {
    const auto now = std::chrono::system_clock::now();
    LogStamp s;
    s.unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    // If localtime_r fails, the offset keeps its initial value.
    if (::localtime_r(&t, &local)) s.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
    return s;
}

namespace {

void PutDigits(char* at, long long value, int width) {
    // Writes exactly width digits from right to left with leading zeros, so 7 with width 2 gives
    // "07". Digits beyond width are dropped.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::size_t FormatLogTime(const LogStamp& stamp, char (&out)[kLogTimeSize]) {
    // Civil date from a day count (H. Hinnant's algorithm): no time zone data and
    // no allocation, as a signal handler needs.
    long long ms = stamp.unixMs + static_cast<long long>(stamp.utcOffsetSeconds) * 1000;
    // Floor division puts times before the epoch on the earlier day: ms = -1 gives days -1 and
    // msOfDay 86399999, that is 1969-12-31 23:59:59.999.
    long long days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    long long msOfDay = ms - days * 86400000;
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // Clamped so the year always fits four digits.
    if (year < 0) year = 0;
    if (year > 9999) year = 9999;
    // "YYYY-MM-DD HH:MM:SS.mmm +hhmm"
    char* p = out;
    PutDigits(p, year, 4), p[4] = '-';
    PutDigits(p + 5, month, 2), p[7] = '-';
    PutDigits(p + 8, day, 2), p[10] = ' ';
    PutDigits(p + 11, msOfDay / 3600000, 2), p[13] = ':';
    PutDigits(p + 14, msOfDay / 60000 % 60, 2), p[16] = ':';
    PutDigits(p + 17, msOfDay / 1000 % 60, 2), p[19] = '.';
    PutDigits(p + 20, msOfDay % 1000, 3), p[23] = ' ';
    const int offset = stamp.utcOffsetSeconds;
    // An offset of 28800 seconds is 480 minutes and prints "+0800", and -19800 prints "-0530".
    const int absMinutes = (offset < 0 ? -offset : offset) / 60;
    p[24] = offset < 0 ? '-' : '+';
    PutDigits(p + 25, absMinutes / 60 % 100, 2);
    PutDigits(p + 27, absMinutes % 60, 2);
    // Writes 30 bytes in all: 29 characters and the terminating NUL.
    p[29] = '\0';
    return 29;
}

std::string LogLine(const LogStamp& stamp, long pid, std::string_view role, std::string_view category,
                    std::string_view level, std::string_view text) {
    char time[kLogTimeSize];
    const std::size_t timeSize = FormatLogTime(stamp, time);
    // Some messages end with a line break of their own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    bool cut = false;
    if (text.size() > kLogTextMax) {
        std::size_t end = kLogTextMax;
        // Not inside a UTF-8 sequence: back up over its continuation bytes.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // If the byte at kLogTextMax starts a character, end stays put. If it continues one, end
        // backs up to that character's lead byte, dropping the whole character.
        text = text.substr(0, end);
        cut = true;
    }
    std::string line;
    line.reserve(timeSize + role.size() + category.size() + text.size() + 48);
    line.append(time, timeSize);
    line += ' ';
    line += std::to_string(pid);
    line += " [";
    line += role;
    line += "] ";
    line += category.empty() ? std::string_view("default") : category;
    line += ' ';
    line += level;
    line += ": ";
    // A newline becomes a backslash followed by n, and any other control byte becomes a space, so
    // each message stays on one output line.
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            line += ' ';
        } else {
            line += c;
        }
    }
    // The ellipsis marks text cut at kLogTextMax.
    if (cut) line += "…";
    line += '\n';
    return line;
}
