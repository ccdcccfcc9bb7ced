#include "core/Statistics.h"
#include "mock/TestClock.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsStore.h"
#include "support/FileAccessCount.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Milliseconds since 1970 of a local date and time (TZ is UTC unless a test sets it).
std::int64_t LocalMs(int y, int m, int d, int hour = 12) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(home.InstallFolder()); }
    void TearDown() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    platform::ProfileFile Stats() { return platform::ProfileFile(StatisticPath()); }

    struct Report {
        int count, apartdays, keepdays, weekdays;
        bool operator==(const Report&) const = default;
    };
    // One start in modes 2 and 3 (a process of its own): the four selectors in the
    // order start-up calls them.
    Report Start() {
        Statistics statistics(clock);
        int weekdays = statistics.UpdateStatistic(StatisticSelector::Weekdays);
        int keepdays = statistics.UpdateStatistic(StatisticSelector::Streak);
        int apartdays = statistics.UpdateStatistic(StatisticSelector::DaysApart);
        int count = statistics.UpdateStatistic(StatisticSelector::Game);
        return {count, apartdays, keepdays, weekdays};
    }

    TempHome home;
    TestClock clock;
};

TEST_F(StatisticsTest, WorkedExamplesOfOneStart) {
    struct Case {
        const char* name;
        const char* file; // "" for no file at all
        std::int64_t now;
        Report report;
        const char* weekdays;
        const char* keepdays;
    };
    const std::int64_t now = LocalMs(2026, 12, 11);
    const Case cases[] = {
        {"first ever start", "", now, {1, 0, 1, 1}, "1", "1"},
        {"yesterday",
         "lstTime=2026/12/10\r\nweekdays=1\r\nkeepdays=4\r\nGame=7",
         now,
         {8, 0, 5, 2},
         "3",
         "5"},
        {"same day", "lstTime=2026/12/11\r\nweekdays=3\r\nkeepdays=5\r\nGame=8", now, {9, 0, 5, 2}, "3", "5"},
        {"three days ago", "lstTime=2026/12/8\r\nweekdays=5\r\nkeepdays=9", now, {1, 2, 1, 3}, "41", "1"},
        {"ten days ago", "lstTime=2026/12/1\r\nweekdays=127\r\nkeepdays=9", now, {1, 9, 1, 1}, "1", "1"},
        {"across a month",
         "lstTime=2026/11/30\r\nweekdays=1\r\nkeepdays=2",
         LocalMs(2026, 12, 1),
         {1, 0, 3, 2},
         "3",
         "3"},
        {"mask above 128", "lstTime=2026/12/11\r\nweekdays=200", now, {1, 0, 1, 1}, "1", "1"},
        {"mask 128 kept", "lstTime=2026/12/11\r\nweekdays=128", now, {1, 0, 1, 1}, "1", "1"},
        {"negative mask", "lstTime=2026/12/10\r\nweekdays=-3", now, {1, 0, 2, 1}, "1", "2"},
        {"clock set back", "lstTime=2026/12/12\r\nweekdays=3\r\nkeepdays=6", now, {1, -2, 1, 1}, "1", "1"},
        {"no slashes", "lstTime=20261201\r\nweekdays=3\r\nkeepdays=6", now, {1, 0, 6, 2}, "3", "6"},
        {"counter with junk", "lstTime=2026/12/11\r\nGame=41abc", now, {42, 0, 1, 1}, "1", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(StatisticPath());
        if (*c.file) TempHome::WriteFile(StatisticPath(), std::string("[Orvn]\r\n") + c.file + "\r\n");
        clock.Set(c.now);
        EXPECT_EQ(Start(), c.report);
        EXPECT_EQ(Stats().GetString("Orvn", "weekdays", "?"), c.weekdays);
        EXPECT_EQ(Stats().GetString("Orvn", "keepdays", "?"), c.keepdays);
        char today[32];
        std::time_t t = static_cast<std::time_t>(c.now / 1000);
        std::tm tm{};
        localtime_r(&t, &tm);
        std::snprintf(today, sizeof today, "%d/%d/%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        EXPECT_EQ(Stats().GetString("Orvn", "lstTime", "?"), today);
    }
}

// Then is built with today's time of day, so the short day of the change to
// daylight-saving time counts as no whole day.
TEST_F(StatisticsTest, DaylightSavingChangeCountsOneDayLess) {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    EXPECT_EQ(DaysSince("2026/3/28", LocalMs(2026, 3, 29, 12) / 1000), 0);
    EXPECT_EQ(DaysSince("2026/3/28", LocalMs(2026, 3, 30, 12) / 1000), 1);
    EXPECT_EQ(DaysSince("2026/10/24", LocalMs(2026, 10, 25, 12) / 1000), 1);
}

// The first computation of a process reads "lstTime"; later ones keep using it.
TEST_F(StatisticsTest, LastStartIsReadOncePerProcess) {
    TempHome::WriteFile(StatisticPath(), "[Orvn]\r\nlstTime=2026/12/8\r\nweekdays=1\r\n");
    clock.Set(LocalMs(2026, 12, 11));
    Statistics statistics(clock);
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::DaysApart), 2);
    EXPECT_EQ(Stats().GetString("Orvn", "lstTime", ""), "2026/12/11");
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::DaysApart),
              2); // still three days from the kept date
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::Streak), 1);
}

// A start's four values in one locked read-modify-write: the same report and the
// same file as four separate updates, with one read and one rewrite of the file.
// An oversized file counts as damaged: it is kept aside whole, and the start
// counts as the first one.
TEST_F(StatisticsTest, OneStartReadsAndRewritesTheFileOnce) {
    const std::string padding = "; " + std::string(platform::kMaxProfileFileBytes, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::string file; // "" for no file at all
        Report report;
    };
    const Case cases[] = {
        {"no file", "", {1, 0, 1, 1}},
        {"yesterday", "[Orvn]\r\nlstTime=2026/12/10\r\nweekdays=1\r\nkeepdays=4\r\nGame=8\r\n", {9, 0, 5, 2}},
        {"three days ago", "[Orvn]\r\nlstTime=2026/12/8\r\nweekdays=5\r\nShortKey=0,121\r\n", {1, 2, 1, 3}},
        {"oversized", "[Orvn]\r\nlstTime=2026/12/10\r\nkeepdays=4\r\nGame=8\r\n" + padding, {1, 0, 1, 1}},
    };
    using S = StatisticSelector;
    clock.Set(LocalMs(2026, 12, 11));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto prepare = [&] {
            std::filesystem::remove(StatisticPath());
            std::filesystem::remove(StatisticPath() + ".damaged");
            if (!c.file.empty()) TempHome::WriteFile(StatisticPath(), c.file);
        };
        prepare();
        const Report separate = Start();
        const std::string separateFile = TempHome::ReadFile(StatisticPath());

        prepare();
        FileAccessCount count(home.InstallFolder(), "Statistic.ini");
        ASSERT_TRUE(count.Watching());
        const auto v = Statistics(clock).UpdateStatistics({S::Weekdays, S::Streak, S::DaysApart, S::Game});
        const auto access = count.Take();
        ASSERT_EQ(v.size(), 4u);
        const Report together{v[3], v[2], v[1], v[0]};
        EXPECT_EQ(together, c.report);
        EXPECT_EQ(together, separate);
        EXPECT_EQ(TempHome::ReadFile(StatisticPath()), separateFile);
        EXPECT_EQ(access.opens, c.file.empty() ? 0 : 1); // a missing file is not opened
        EXPECT_EQ(access.replaces, 1);
        EXPECT_EQ(TempHome::ReadFile(StatisticPath() + ".damaged"),
                  c.file.size() > padding.size() ? c.file : "");
    }
}

TEST_F(StatisticsTest, CountersAndOtherSelectors) {
    Statistics statistics(clock);
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::PortalCount), 1);
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::PortalCount), 2);
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::Install), 1);
    EXPECT_EQ(statistics.UpdateStatistic(StatisticSelector::Uninstall), 1);
    EXPECT_EQ(statistics.UpdateStatistic(static_cast<StatisticSelector>(7)), 0);
    EXPECT_EQ(statistics.UpdateStatistic(static_cast<StatisticSelector>(-1)), 0);
    EXPECT_EQ(Stats().GetString("Orvn", "6182", ""), "2");
    EXPECT_EQ(Stats().GetString("Orvn", "Inst", ""), "1");
    EXPECT_EQ(Stats().GetString("Orvn", "UnInst", ""), "1");
}

// The counters return the read value plus one whatever the write does: without
// the install folder (a first run from a download folder) nothing can be written.
TEST_F(StatisticsTest, CountersCountWhenTheFileCannotBeWritten) {
    std::filesystem::remove_all(home.InstallFolder());
    Statistics statistics(clock);
    for (auto s : {StatisticSelector::PortalCount, StatisticSelector::Install, StatisticSelector::Uninstall,
                   StatisticSelector::Game})
        EXPECT_EQ(statistics.UpdateStatistic(s), 1) << static_cast<int>(s);
    EXPECT_FALSE(std::filesystem::exists(home.InstallFolder()));
}

// Stored dates at the limits of their numbers: no overflow (the sanitizer build
// checks), a date that mktime cannot place counts as today, and the day count
// is held in 32 bits.
TEST_F(StatisticsTest, ExtremeLastStartDates) {
    struct Case {
        const char* lstTime;
        std::optional<std::int32_t> days; // nullopt: whatever the calendar gives
    };
    const Case cases[] = {
        {"-2147483648/1/1", 0},
        {"-2147483648/-2147483648/-2147483648", 0},
        {"2026/-2147483648/1", 0},
        {"2147483647/2147483647/2147483647", 0},
        {"2026/12/2147483647", 11 - 2147483647},
        // 10 + 2147483649 days ago, wrapped into 32 bits.
        {"2026/12/-2147483648", static_cast<std::int32_t>(10 + 2147483649LL)},
        {"99999999999/1/1", std::nullopt},
        {"2026/2147483647/1", std::nullopt},
    };
    const std::int64_t now = LocalMs(2026, 12, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lstTime);
        if (c.days) {
            EXPECT_EQ(DaysSince(c.lstTime, now / 1000), *c.days);
        }
        TempHome::WriteFile(StatisticPath(), std::string("[Orvn]\r\nlstTime=") + c.lstTime + "\r\n");
        clock.Set(now);
        Report r = Start();
        EXPECT_EQ(r.count, 1);
        EXPECT_GE(r.weekdays, 1);
    }
}

TEST(DisableDays, WeekdaysFromRandomValuesAndMilliseconds) {
    using Bytes = std::array<std::uint8_t, 4>;
    EXPECT_EQ(ChooseDisableDays(41, 18467, 998), (Bytes{4, 6, 4, 0}));
    EXPECT_EQ(ChooseDisableDays(0, 0, 0), (Bytes{1, 0, 6, 0}));       // c and b both moved off a
    EXPECT_EQ(ChooseDisableDays(7, 14, 3), (Bytes{5, 4, 3, 0}));      // b moved off a
    EXPECT_EQ(ChooseDisableDays(32767, 1, 999), (Bytes{0, 2, 5, 0})); // unsigned wrap of 1 + 7 - 999
}

TEST(SettingsKeys, UpdateCheckDueAfterUpdTimeAndDisableDays) {
    TempHome home;
    // 2026-12-11 is a Friday (5).
    TestClock clock(LocalMs(2026, 12, 11, 23));
    EXPECT_EQ(IsAutoCheckDue(clock), 1); // no values: due, and the key now exists
    EXPECT_TRUE(platform::SettingsStore::Open(kLauncherKey, false).has_value());

    ASSERT_TRUE(WriteUpdTime(clock));
    EXPECT_EQ(IsAutoCheckDue(clock), 0); // updated today (UTC)
    clock.Set(LocalMs(2026, 12, 12, 0));
    EXPECT_EQ(IsAutoCheckDue(clock), 1); // the next UTC day

    auto key = platform::SettingsStore::Open(kLauncherKey, false);
    key->SetBinary("DisableDays", {4, 6, 4, 0}); // Thursday and Saturday
    EXPECT_EQ(IsAutoCheckDue(clock), 0);         // 2026-12-12 is a Saturday
    clock.Set(LocalMs(2026, 12, 13, 12));
    EXPECT_EQ(IsAutoCheckDue(clock), 1);
    key->SetBinary("DisableDays", {0, 0, 0, 0}); // all zero disables nothing, not even Sunday
    EXPECT_EQ(IsAutoCheckDue(clock), 1);

    ASSERT_TRUE(WriteDisableDays(clock));
    auto days = key->GetBinary("DisableDays");
    ASSERT_TRUE(days && days->size() == 4);
    EXPECT_LT((*days)[0], 7);
    EXPECT_EQ((*days)[3], 0);
}

// The cache limit goes into the web engine's cache key only where that key
// exists: a missing key, and its folder, are not created.
TEST(SettingsKeys, CacheLimitIsWrittenOnlyIntoAnExistingKey) {
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "key exists" : "no key");
        TempHome home;
        const std::string key = platform::SettingsStore::Folder() + "/CacheContent.key";
        if (exists) {
            std::filesystem::create_directories(platform::SettingsStore::Folder());
            TempHome::WriteFile(key, "[Values]\r\nOther=dword:5\r\n");
        }
        EXPECT_EQ(SetCacheLimit().has_value(), exists);
        EXPECT_EQ(std::filesystem::exists(key), exists);
        EXPECT_EQ(std::filesystem::exists(platform::SettingsStore::Folder()), exists);
        if (exists) {
            auto store = platform::SettingsStore::Open(kCacheKey, false);
            ASSERT_TRUE(store);
            EXPECT_EQ(store->GetDword("CacheLimit"), 1048576u);
            EXPECT_EQ(store->GetDword("Other"), 5u);
        }
    }
}

} // namespace
