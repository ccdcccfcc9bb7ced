// Real launcher processes against the local portal under Xvfb.
#include "platform/ProfileFile.h"
#include "support/DesktopSuite.h"
#include "support/FileAccessCount.h"
#include "support/LauncherProbe.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;
const std::string kLauncher = std::string(ORVANE_BUILD_DIR) + "/quillet3";

// Each test runs real launcher processes on the suite's shared desktop and portal; SetUp marks
// where the portal's log stood, and TearDown kills the processes of every program that
// EndAtMainWindow has recorded.
class StartupTest : public DesktopSuite {
protected:
    void SetUp() override {
        ASSERT_FALSE(desktop->Display().empty()) << "Xvfb did not start";
        ASSERT_NE(portal->Port(), 0) << "the portal did not start";
        // The portal's log persists across the suite's tests, so NewRequests counts only from this
        // offset.
        logStart = portal->LogLines().size();
    }
    void TearDown() override {
        for (auto& p : programs)
            LauncherProbe(*desktop).KillAll(p);
    }
    // Reports the portal received since the test began (not the login page's requests).
    std::vector<std::string> NewRequests() const {
        auto all = portal->LogLines();
        std::vector<std::string> out;
        // Entries before logStart are skipped. The quote after each path makes the match exact, so
        // only the four report paths count, not a longer path beginning with one of them.
        for (auto it = all.begin() + static_cast<std::ptrdiff_t>(logStart); it != all.end(); ++it)
            for (const char* path : {"/install.htm", "/active.htm", "/uninstall.htm", "/login.htm"})
                if (it->find(std::string("\"path\":\"") + path + "\"") != std::string::npos)
                    out.push_back(*it);
        return out;
    }
    // The main window opens: its first game-tab process is ended, as a login given up.
    void EndAtMainWindow(const std::string& program, ChildProcess& launcher) {
        // The program is recorded before the assertions, so TearDown still kills its processes if
        // the main window never appears.
        programs.push_back(program);
        ASSERT_TRUE(LauncherProbe(*desktop).EndAtMainWindow(program, 20s)) << "no main window";
        ASSERT_EQ(launcher.Wait(20s), 0);
    }
    std::vector<std::string> programs;
    // Reads a key from the "Orvn" section of the statistics file, giving "-" when it is absent so
    // a missing key differs from an empty one.
    static std::string Stat(const LauncherHome& h, const char* key) {
        return platform::ProfileFile(h.StatisticPath()).GetString("Orvn", key, "-");
    }

    std::size_t logStart = 0;
};

// Gives the local date that many days back as year/month/day without leading zeros; tm_mon counts
// from 0, so a March date has tm_mon 2 and prints month 3.
std::string DateDaysAgo(int days) {
    std::time_t t = std::time(nullptr) - days * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d/%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

TEST_F(StartupTest, PortalShortcutCountsOpensHomePageReportsOnceAndExits) {
    // The same whether its log can be written or its folder cannot even be made.
    for (bool logBlocked : {false, true}) {
        SCOPED_TRACE(logBlocked ? "log folder blocked" : "log written");
        logStart = portal->LogLines().size();
        LauncherHome home(*desktop, *portal);
        std::filesystem::create_directories(home.InstallFolder());
        // The counter 6182 starts at 4, so a single run must leave 5, and Game must stay at 9.
        TempHome::WriteFile(home.StatisticPath(), "[Orvn]\r\n6182=4\r\nGame=9\r\n");
        const std::string state = home.Home().Root() + "/state";
        // A plain file at "state" means the log folder cannot be created.
        if (logBlocked) TempHome::WriteFile(state, "a file where the folder would be");
        auto launcher = home.Run(kLauncher, {"/web6182D"}, {{"QT_LOGGING_RULES", ""}});
        ASSERT_EQ(launcher->Wait(20s), 0);
        EXPECT_EQ(Stat(home, "6182"), "5");
        EXPECT_EQ(Stat(home, "Game"), "9");
        EXPECT_EQ(home.Opened(), portal->Base() + "\n");

        auto requests = NewRequests();
        ASSERT_EQ(requests.size(), 1u);
        const std::string& r = requests[0];
        // The report's count=5 matches the counter that was just incremented.
        EXPECT_NE(r.find("\"target\":\"/active.htm?tag=web6182&ver=3.0.0.1&count=5\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"User-Agent\":\"ZEZ\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"Accept-Language\":\"zh-cn\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"Content-Type\":\"application/x-www-form-urlencoded\""), std::string::npos) << r;

        if (logBlocked) {
            EXPECT_EQ(TempHome::ReadFile(state), "a file where the folder would be");
            // The blocking file must be unchanged, and there is no log to check.
            continue;
        }
        // The process's whole story: what it was started with and how it ended.
        std::istringstream log(TempHome::ReadFile(state + "/6182/GameLogin/quillet3.log"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(log, l);)
            lines.push_back(l.substr(29));
        const std::string who = " " + std::to_string(launcher->Pid()) + " [portal] orvane.app info: ";
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), who + "started 3.0.0.1: " + kLauncher + " /web6182D");
        EXPECT_EQ(lines.back(), who + "ended with code 0");
    }
}

TEST_F(StartupTest, InstalledCopyUpdatesStatisticsAndSendsActivation) {
    LauncherHome home(*desktop, *portal);
    std::string installed = home.InstallCopy();
    // Game=2 must become 3, both in the file and as count=3 in the report, and the ShortKey entry
    // must survive the rewrite.
    TempHome::WriteFile(home.StatisticPath(),
                        "[Orvn]\r\nlstTime=" + DateDaysAgo(3) +
                            "\r\nweekdays=5\r\nkeepdays=6\r\nGame=2\r\nShortKey=0,121\r\n");
    // The web engine's cache key, as where the engine has run before.
    const std::string cacheKey = home.Home().Root() + "/config/6182/GameLogin/CacheContent.key";
    std::filesystem::create_directories(home.Home().Root() + "/config/6182/GameLogin");
    // An empty key file is enough for the launcher to write the cache limit into it;
    // FirstEverStart checks that no such file is created when none exists.
    TempHome::WriteFile(cacheKey, "");
    // Counts opens and replacements of Statistic.ini in the install folder while the launcher
    // runs.
    FileAccessCount access(home.InstallFolder(), "Statistic.ini");
    ASSERT_TRUE(access.Watching());
    auto launcher = home.Run(installed, {});
    EndAtMainWindow(installed, *launcher);
    // One read and one rewrite for the statistics, one read for the main
    // window's hot keys.
    const auto counts = access.Take();
    EXPECT_EQ(counts.opens, 2);
    EXPECT_EQ(counts.replaces, 1);

    auto requests = NewRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(
        requests[0].find(
            "\"target\":\"/active.htm?tag=orvn&ver=3.0.0.1&count=3&apartdays=2&keepdays=1&weekdays=3\""),
        std::string::npos)
        << requests[0];
    // lstTime is rewritten to today's date in the same format DateDaysAgo produces.
    EXPECT_EQ(Stat(home, "lstTime"), DateDaysAgo(0));
    EXPECT_EQ(Stat(home, "weekdays"), "41");
    EXPECT_EQ(Stat(home, "keepdays"), "1");
    EXPECT_EQ(Stat(home, "Game"), "3");
    EXPECT_EQ(Stat(home, "ShortKey"), "0,121"); // another owner's key stays
    // The cache limit for the web engine.
    EXPECT_NE(TempHome::ReadFile(cacheKey).find("CacheLimit=dword:1048576"), std::string::npos);
}

TEST_F(StartupTest, FirstEverStartFromInstallFolderReportsFirstValues) {
    LauncherHome home(*desktop, *portal);
    std::string installed = home.InstallCopy();
    auto launcher = home.Run(installed, {});
    EndAtMainWindow(installed, *launcher);
    auto requests = NewRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("count=1&apartdays=0&keepdays=1&weekdays=1\""), std::string::npos)
        << requests[0];
    // No cache key exists, and none is made for the limit.
    EXPECT_FALSE(std::filesystem::exists(home.Home().Root() + "/config/6182/GameLogin/CacheContent.key"));
}

TEST_F(StartupTest, WithoutNetworkOnlyTheMessageAppearsAndNothingIsWritten) {
    // A probe site where nobody listens.
    LauncherHome home(*desktop, *portal, "http://127.0.0.1:9/");
    std::string installed = home.InstallCopy();
    auto launcher = home.Run(installed, {"/Orvn"});
    ASSERT_TRUE(desktop->WaitForWindow("^6182Orvane$", 20s));
    EXPECT_TRUE(launcher->Running());
    // Without a network, neither the statistics file nor the config folder may be written.
    EXPECT_FALSE(std::filesystem::exists(home.StatisticPath()));
    EXPECT_FALSE(std::filesystem::exists(home.Home().Root() + "/config/6182"));
    EXPECT_TRUE(NewRequests().empty());
    // The launcher stays up showing its message, so it has to be ended here.
    launcher->Terminate();
    launcher->Wait(10s);
}

} // namespace
