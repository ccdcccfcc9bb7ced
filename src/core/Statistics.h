#pragma once
// "Statistic.ini" (section "Orvn") and the launcher's settings keys.
#include "core/Paths.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kStatSection = "Orvn";
// The launcher's settings key ("UpdTime", "DisableDays").
inline constexpr const char* kLauncherKey = "Orvn";
// The web engine's cache key ("CacheLimit").
inline constexpr const char* kCacheKey = "CacheContent";
inline constexpr std::uint32_t kCacheLimit = 1048576;

enum class StatisticSelector : int {
    PortalCount = 0, // "6182"
    Install = 1,     // "Inst"
    Uninstall = 2,   // "UnInst"
    Game = 3,        // "Game"
    DaysApart = 4,
    Streak = 5,   // "keepdays"
    Weekdays = 6, // "weekdays"
};

// The statistics of one process: the day comes from its clock, and the
// last-start date ("lstTime") is the one its first date computation read.
class Statistics {
public:
    explicit Statistics(const platform::Clock& clock) : m_clock(clock) {}

    // Counters return their new value, DaysApart the days apart, Streak the new
    // streak, Weekdays the number of active days of the last seven; a selector
    // outside the table returns 0.
    int UpdateStatistic(StatisticSelector selector);
    // Several selectors in turn, as as many UpdateStatistic calls would, but in
    // one locked read-modify-write of the file; their results in the same order.
    std::vector<int> UpdateStatistics(const std::vector<StatisticSelector>& selectors);

private:
    std::string KeptLastStart(const std::string& stored);

    const platform::Clock& m_clock;
    std::mutex m_keptMutex;
    std::string m_keptLastStart;
};

// Whole days from the date text ("y/m/d") to now, then taken with now's local
// time of day; today when the text holds no two different slashes.
std::int32_t DaysSince(const std::string& lastStart, std::int64_t now);
// The seven-day mask after a start days after the stored one.
int NextWeekdays(int stored, std::int32_t days);
// The four "DisableDays" bytes from two pseudo-random values and the milliseconds.
std::array<std::uint8_t, 4> ChooseDisableDays(std::uint32_t r1, std::uint32_t r2, std::uint32_t ms);

platform::Result<> WriteUpdTime(const platform::Clock& clock);
platform::Result<> WriteDisableDays(const platform::Clock& clock);
bool IsAutoCheckDue(const platform::Clock& clock);
// Only an existing cache key is written: a missing one is an error, and not created.
platform::Result<> SetCacheLimit();
