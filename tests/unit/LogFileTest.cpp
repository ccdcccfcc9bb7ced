// The log file: its lines, the roles that name processes, appends of several
// processes at once, rotation, and folders or disks that take nothing.
#include "core/LogLine.h"
#include "platform/LogFile.h"
#include "support/Forked.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <cstdio>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(TempHome::ReadFile(path));
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(LogLine, TimeRoleAndText) {
    struct {
        LogStamp stamp;
        const char* time;
    } times[] = {
        {{0, 0}, "1970-01-01 00:00:00.000 +0000"},
        // 2026-12-13 07:50:01.123 UTC seen from China, and from the Marquesas the evening before.
        {{1797148201123, 8 * 3600}, "2026-12-13 15:50:01.123 +0800"},
        {{1797148201123, -(9 * 3600 + 30 * 60)}, "2026-12-12 22:20:01.123 -0930"},
        {{1709251199999, 0}, "2024-02-29 23:59:59.999 +0000"},
        {{1709251199999, 3600}, "2024-03-01 00:59:59.999 +0100"},
        {{-1, 0}, "1969-12-31 23:59:59.999 +0000"},
    };
    for (const auto& t : times) {
        char out[kLogTimeSize];
        EXPECT_EQ(std::string(out, FormatLogTime(t.stamp, out)), t.time);
    }

    const struct {
        RunStart start;
        const char* role;
    } roles[] = {
        {{RunMode::FirstRun}, "install"},         {{RunMode::WebPortal}, "portal"},
        {{RunMode::Shortcut}, "main"},            {{RunMode::Installed}, "main"},
        {{RunMode::Uninstall}, "uninstall"},      {{RunMode::UpdateRestart}, "update"},
        {{RunMode::NewGameWindow, 5, 0}, "tab 1"}, {{RunMode::NewGameWindow, 5, 2}, "tab 3"},
        {{RunMode::GameHall, 5}, "game hall"},
    };
    for (const auto& r : roles)
        EXPECT_EQ(LogRole(r.start), r.role);

    const LogStamp at{1797148201123, 8 * 3600};
    EXPECT_EQ(LogLine(at, 4711, "tab 2", "orvane.web", "warning", "page gone"),
              "2026-12-13 15:50:01.123 +0800 4711 [tab 2] orvane.web warning: page gone\n");
    // One message, one line; an unnamed category is Qt's "default".
    EXPECT_EQ(LogLine(at, 1, "main", "", "critical", "a\nb\tc\rd\n"),
              "2026-12-13 15:50:01.123 +0800 1 [main] default critical: a\\nb c d\n");
    // A long text is cut at a character's start, never inside one.
    std::string text(kLogTextMax - 1, 'x');
    text += "登录器";
    const std::string line = LogLine(at, 1, "main", "orvane.app", "warning", text);
    EXPECT_EQ(line.substr(line.size() - 5), "x…\n");
}

// Lines "<writer> <nnnnn> <filler>" of 199 bytes each: long enough that a torn
// write would show.
constexpr std::size_t kFiller = 190;
std::string WriterLine(int writer, int n) {
    char head[16];
    std::snprintf(head, sizeof head, "%d %05d ", writer, n);
    return head + std::string(kFiller, static_cast<char>('a' + writer)) + "\n";
}

// Two processes append count lines each at once; their exit codes.
std::vector<int> TwoWriters(const std::string& folder, platform::LogLimits limits, int count) {
    std::vector<pid_t> pids;
    for (int writer = 0; writer < 2; ++writer) {
        pid_t pid = ::fork();
        if (pid == 0) {
            platform::LogFile log(folder, "test.log", limits);
            int failed = 0;
            for (int n = 0; n < count; ++n)
                failed += log.Append(WriterLine(writer, n)) ? 0 : 1;
            ::_exit(failed == 0 ? 0 : 1);
        }
        pids.push_back(pid);
    }
    std::vector<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

// Every line whole; each writer's numbers only rising. The numbers seen, by writer.
std::map<int, std::vector<int>> CheckLines(const std::vector<std::string>& lines) {
    std::map<int, std::vector<int>> seen;
    for (const auto& l : lines) {
        const int writer = l.empty() ? -1 : l[0] - '0';
        if (l.size() != WriterLine(0, 0).size() - 1 || (writer != 0 && writer != 1) ||
            l != WriterLine(writer, std::atoi(l.c_str() + 2)).substr(0, l.size())) {
            ADD_FAILURE() << "torn line: " << l.substr(0, 80);
            continue;
        }
        auto& numbers = seen[writer];
        const int n = std::atoi(l.c_str() + 2);
        EXPECT_TRUE(numbers.empty() || numbers.back() < n) << l.substr(0, 20);
        numbers.push_back(n);
    }
    return seen;
}

TEST(LogFile, TwoProcessesAtOnceLoseAndTearNoLine) {
    TempHome home;
    const std::string folder = home.Root() + "/state/6182/GameLogin"; // made by the first line
    ASSERT_EQ(TwoWriters(folder, {64 * 1024 * 1024, 3}, 10000), (std::vector<int>{0, 0}));
    const auto lines = Lines(folder + "/test.log");
    EXPECT_EQ(lines.size(), 20000u);
    const auto seen = CheckLines(lines);
    for (int writer : {0, 1})
        EXPECT_EQ(seen.count(writer) ? seen.at(writer).size() : 0, 10000u) << writer;
    EXPECT_FALSE(fs::exists(folder + "/test.log.1"));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder + "/test.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LogFile, FullFilesMoveUpAndTheOldestIsDropped) {
    TempHome home;
    const std::string folder = home.Root() + "/log";
    const platform::LogLimits limits{64 * 1024, 3};
    // Alone: the log and two older files, each as full as whole lines make it.
    {
        platform::LogFile log(folder, "test.log", limits);
        const int perFile = static_cast<int>(limits.maxFileBytes / WriterLine(0, 0).size());
        for (int n = 0; n < 3 * perFile + 7; ++n)
            ASSERT_TRUE(log.Append(WriterLine(0, n)));
        EXPECT_EQ(Lines(log.OlderPath(0)).size(), 7u);
        EXPECT_EQ(Lines(log.OlderPath(1)).size(), static_cast<std::size_t>(perFile));
        EXPECT_EQ(Lines(log.OlderPath(2)).front() + "\n", WriterLine(0, perFile));
        EXPECT_FALSE(fs::exists(log.OlderPath(3)));
    }
    // Two processes rotating as they write: still whole lines in order, never more
    // than three files, none past its cap, and each writer's last lines kept.
    fs::remove_all(folder);
    ASSERT_EQ(TwoWriters(folder, limits, 10000), (std::vector<int>{0, 0}));
    platform::LogFile log(folder, "test.log", limits);
    std::vector<std::string> all;
    for (int n : {2, 1, 0}) {
        ASSERT_TRUE(fs::exists(log.OlderPath(n)));
        // A line may land just after another process found room for its own.
        EXPECT_LE(fs::file_size(log.OlderPath(n)), limits.maxFileBytes + WriterLine(0, 0).size());
        for (auto& l : Lines(log.OlderPath(n)))
            all.push_back(l);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
    // A writer done early may have had all its lines dropped since; of one that
    // kept any, the last it wrote is kept.
    const auto seen = CheckLines(all);
    EXPECT_FALSE(seen.empty());
    for (const auto& [writer, numbers] : seen)
        EXPECT_EQ(numbers.back(), 9999) << writer;
    EXPECT_GT(all.size(), 2 * limits.maxFileBytes / WriterLine(0, 0).size());
}

TEST(LogFile, NoFolderAndNoRoomLoseTheLineAndNothingElse) {
    TempHome home;
    // A file where the folder should be, and a folder the user may not write.
    TempHome::WriteFile(home.Root() + "/state", "not a folder");
    platform::LogFile blocked(home.Root() + "/state/6182/GameLogin", "test.log");
    EXPECT_FALSE(blocked.Append("x\n"));
    fs::create_directories(home.Root() + "/ro");
    fs::permissions(home.Root() + "/ro", fs::perms::owner_all | fs::perms::others_exec);
    EXPECT_EQ(Forked::Run(
                  [&] {
                      platform::LogFile ro(home.Root() + "/ro", "test.log");
                      platform::LogFile below(home.Root() + "/ro/6182", "test.log");
                      return !ro.Append("x\n") && !below.Append("x\n") ? 0 : 1;
                  },
                  true),
              0);
    EXPECT_TRUE(fs::is_empty(home.Root() + "/ro"));
    // A disk that takes no more: the line is lost, the process goes on and writes
    // again once there is room.
    EXPECT_EQ(Forked::Run([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  platform::LogFile log(home.Root() + "/full", "test.log");
                  if (!log.Append("first\n")) return 1;
                  rlimit limit{};
                  ::getrlimit(RLIMIT_FSIZE, &limit);
                  const rlim_t before = limit.rlim_cur;
                  limit.rlim_cur = 6;
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  if (log.Append("second\n")) return 2;
                  limit.rlim_cur = before;
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  return log.Append("third\n") ? 0 : 3;
              }),
              0);
    EXPECT_EQ(TempHome::ReadFile(home.Root() + "/full/test.log"), "first\nthird\n");
}

} // namespace
