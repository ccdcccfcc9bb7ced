#include "core/Statistics.h"

#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextUtil.h"

#include <bit>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>

namespace {

std::string TodayText(std::int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d/%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

int IncreaseCounter(platform::ProfileText& stats, const char* key) {
    auto value =
        static_cast<std::uint32_t>(platform::WcstolBase10(stats.GetString(kStatSection, key, "0"))) + 1;
    stats.Set(kStatSection, key, std::to_string(value));
    return static_cast<int>(value);
}

// The last-start date that the date computations use, from the file's text.
using LastStart = std::function<std::string(const platform::ProfileText&)>;

// One selector's change to the text of "Statistic.ini"; returns what
// UpdateStatistic returns for it.
int ApplyStatistic(StatisticSelector selector, platform::ProfileText& stats, std::int64_t now,
                   const LastStart& keptLastStart) {
    using S = StatisticSelector;
    switch (selector) {
    case S::PortalCount:
        return IncreaseCounter(stats, "6182");
    case S::Install:
        return IncreaseCounter(stats, "Inst");
    case S::Uninstall:
        return IncreaseCounter(stats, "UnInst");
    case S::Game:
        return IncreaseCounter(stats, "Game");
    case S::DaysApart: {
        std::int32_t days = DaysSince(keptLastStart(stats), now);
        stats.Set(kStatSection, "lstTime", TodayText(now));
        // In unsigned 32-bit arithmetic, as the day count is treated: no overflow at the lowest value.
        return static_cast<std::uint32_t>(days) >= 2 ? static_cast<int>(static_cast<std::uint32_t>(days) - 1)
                                                     : 0;
    }
    case S::Streak: {
        std::int32_t days = DaysSince(keptLastStart(stats), now);
        stats.Set(kStatSection, "lstTime", TodayText(now));
        std::uint32_t streak = 1;
        if (static_cast<std::uint32_t>(days) < 2) {
            streak = static_cast<std::uint32_t>(
                platform::WcstolBase10(stats.GetString(kStatSection, "keepdays", "1")));
            if (days == 1) ++streak;
        }
        stats.Set(kStatSection, "keepdays", std::to_string(streak));
        return static_cast<int>(streak);
    }
    case S::Weekdays: {
        int stored = stats.GetInt(kStatSection, "weekdays", 0);
        int mask = NextWeekdays(stored, DaysSince(keptLastStart(stats), now));
        stats.Set(kStatSection, "weekdays", std::to_string(mask));
        return std::popcount(static_cast<unsigned>(mask));
    }
    default:
        return 0;
    }
}

// A date field of "lstTime" as the C library's struct tm holds it (value - offset),
// or nullopt when that does not fit its int.
std::optional<int> TmField(std::string_view text, std::int64_t offset) {
    std::int64_t v = static_cast<std::int64_t>(platform::WcstolBase10(text)) - offset;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

std::int32_t DaysSince(const std::string& lastStart, std::int64_t now) {
    std::time_t nowT = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&nowT, &local);
    std::tm then = local;
    bool placeable = true;
    auto first = lastStart.find('/');
    auto last = lastStart.rfind('/');
    if (first != std::string::npos && first != last) {
        std::string_view text(lastStart);
        auto year = TmField(text.substr(0, first), 1900);
        auto month = TmField(text.substr(first + 1, last - first - 1), 1);
        auto day = TmField(text.substr(last + 1), 0);
        placeable = year && month && day;
        if (placeable) {
            then.tm_year = *year;
            then.tm_mon = *month;
            then.tm_mday = *day;
        }
    }
    then.tm_isdst = -1;
    std::time_t thenT = placeable ? std::mktime(&then) : static_cast<std::time_t>(-1);
    if (thenT == static_cast<std::time_t>(-1)) thenT = nowT; // not a date mktime can place: today
    // mktime places no date beyond its int year, about two billion years from 1970,
    // so the 64-bit difference cannot overflow; the day count is held in 32 bits.
    return static_cast<std::int32_t>((now - static_cast<std::int64_t>(thenT)) / 86400);
}

int NextWeekdays(int stored, std::int32_t days) {
    std::uint32_t value = static_cast<std::uint32_t>(stored) > 128 ? 0 : static_cast<std::uint32_t>(stored);
    std::uint32_t shifted = (days >= 0 && days <= 6) ? value << days : 0;
    return static_cast<int>((shifted & 0x7E) | 1);
}

std::string Statistics::KeptLastStart(const std::string& stored) {
    std::lock_guard<std::mutex> l(m_keptMutex);
    if (m_keptLastStart.empty()) m_keptLastStart = stored;
    return m_keptLastStart;
}

std::vector<int> Statistics::UpdateStatistics(const std::vector<StatisticSelector>& selectors) {
    const std::int64_t now = m_clock.NowSeconds();
    const LastStart lastStart = [this](const platform::ProfileText& stats) {
        return KeptLastStart(stats.GetString(kStatSection, "lstTime", "0", 16));
    };
    std::vector<int> results;
    auto apply = [&](platform::ProfileText& stats) {
        results.clear();
        for (auto selector : selectors)
            results.push_back(ApplyStatistic(selector, stats, now, lastStart));
        return true;
    };
    // One read and one write under the lock, so that no start of another process
    // is lost in between. The values are the same whether or not the write
    // succeeds (no folder yet, a file that cannot be read): then they are worked
    // out from what can be read, and nothing is written.
    platform::ProfileFile file(StatisticPath());
    if (auto written = file.Edit(apply); !written) {
        // Before the install there is no folder yet: that is no warning.
        std::error_code ec;
        if (std::filesystem::is_directory(std::filesystem::path(file.Path()).parent_path(), ec))
            qCWarning(lcCore) << "statistics not stored:" << written.error().what.c_str();
        if (results.size() != selectors.size()) {
            platform::ProfileText stats = file.Read();
            apply(stats);
        }
    }
    return results;
}

int Statistics::UpdateStatistic(StatisticSelector selector) {
    return UpdateStatistics({selector}).front();
}

std::array<std::uint8_t, 4> ChooseDisableDays(std::uint32_t r1, std::uint32_t r2, std::uint32_t ms) {
    std::uint32_t a = (r1 + 7 - ms) % 7;
    std::uint32_t b = (r2 + 7 - ms) % 7;
    std::uint32_t c = ms % 7;
    if (c == a) c = (c + 6) % 7;
    if (b == a) b = (b + 1) % 7;
    return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(c), 0};
}

platform::Result<> WriteUpdTime(const platform::Clock& clock) {
    auto key = platform::SettingsStore::Open(kLauncherKey, true);
    if (!key) return std::unexpected(key.error());
    platform::SystemTime st = clock.UtcNow();
    const std::uint16_t fields[8] = {st.year, st.month,  st.dayOfWeek, st.day,
                                     st.hour, st.minute, st.second,    st.milliseconds};
    std::vector<std::uint8_t> bytes;
    for (auto f : fields) {
        bytes.push_back(static_cast<std::uint8_t>(f & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(f >> 8));
    }
    return key->SetBinary("UpdTime", bytes);
}

platform::Result<> WriteDisableDays(const platform::Clock& clock) {
    auto key = platform::SettingsStore::Open(kLauncherKey, true);
    if (!key) return std::unexpected(key.error());
    std::uint32_t ms = clock.UtcNow().milliseconds;
    // Seeded, so that installations spread their weekdays beyond the milliseconds;
    // one engine per call, so that calls on several threads share no state.
    std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> rand15(0, 32767);
    std::uint32_t r1 = rand15(generator);
    std::uint32_t r2 = rand15(generator);
    auto days = ChooseDisableDays(r1, r2, ms);
    return key->SetBinary("DisableDays", std::vector<std::uint8_t>(days.begin(), days.end()));
}

bool IsAutoCheckDue(const platform::Clock& clock) {
    auto key = platform::SettingsStore::Open(kLauncherKey, true);
    if (!key) {
        qCWarning(lcCore) << key.error().what.c_str();
        return false;
    }
    std::uint8_t upd[16] = {};
    if (auto v = key->GetBinary("UpdTime"))
        for (std::size_t i = 0; i < v->size() && i < sizeof upd; ++i)
            upd[i] = (*v)[i];
    auto field = [&](int i) { return static_cast<std::uint16_t>(upd[2 * i] | (upd[2 * i + 1] << 8)); };
    platform::SystemTime now = clock.UtcNow();
    if (field(0) == now.year && field(1) == now.month && field(3) == now.day) return false;
    std::uint8_t dis[4] = {};
    if (auto v = key->GetBinary("DisableDays"))
        for (std::size_t i = 0; i < v->size() && i < sizeof dis; ++i)
            dis[i] = (*v)[i];
    bool any = dis[0] || dis[1] || dis[2] || dis[3];
    if (any && (now.dayOfWeek == dis[0] || now.dayOfWeek == dis[1] || now.dayOfWeek == dis[2])) return false;
    return true;
}

platform::Result<> SetCacheLimit() {
    // Only a cache key that exists is written: a missing one is not created.
    auto key = platform::SettingsStore::Open(kCacheKey, false);
    if (!key) return std::unexpected(key.error());
    return key->SetDword("CacheLimit", kCacheLimit);
}
