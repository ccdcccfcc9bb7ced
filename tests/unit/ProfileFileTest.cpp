#include "platform/ProfileFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextUtil.h"
#include "support/Forked.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(ProfileFile, ReadsLikePrivateProfileCalls) {
    TempHome home;
    std::string path = home.Root() + "/a.ini";
    TempHome::WriteFile(path,
                        "; comment\r\n[Other]\r\nkey=other\r\n[ORVN]\r\n  Game = 12 \r\nquoted=\"x y\"\r\n"
                        "neg=-3\r\ntext=abc\r\n");
    platform::ProfileFile f(path);
    EXPECT_EQ(f.GetString("Orvn", "game", "0"), "12");
    EXPECT_EQ(f.GetString("orvn", "missing", "dflt"), "dflt");
    EXPECT_EQ(f.GetString("Orvn", "quoted", ""), "x y");
    EXPECT_EQ(f.GetString("Nowhere", "Game", "0"), "0");
    EXPECT_EQ(f.GetString("Orvn", "Game", "0", 2), "1"); // cut to the buffer
    EXPECT_EQ(f.GetString("Orvn", "Game", "0", 0), "");
    // Characters are code points; stray continuation bytes count one each, so a
    // cut value is never longer than four bytes a character (found by fuzzing:
    // one lead byte before a megabyte of them passed whole).
    EXPECT_EQ(platform::TruncateCodePoints("a电信1区", 3), "a电信");
    EXPECT_EQ(platform::TruncateCodePoints("\xE7" + std::string(100000, '\x9d'), 63).size(), 3u + 62u);
    EXPECT_EQ(platform::TruncateCodePoints(std::string(10, '\x9d'), 4), std::string(4, '\x9d'));
    EXPECT_EQ(f.GetInt("Orvn", "Game", 7), 12);
    EXPECT_EQ(f.GetInt("Orvn", "neg", 7), -3);
    EXPECT_EQ(f.GetInt("Orvn", "text", 7), 0);
    EXPECT_EQ(f.GetInt("Orvn", "none", 7), 7);
    EXPECT_EQ(platform::ProfileFile(home.Root() + "/missing.ini").GetString("Orvn", "Game", "0"), "0");
}

TEST(ProfileFile, WritesKeepEveryOtherLine) {
    TempHome home;
    std::string path = home.Root() + "/a.ini";
    TempHome::WriteFile(path, "; keep me\r\n[Orvn]\r\nGame=1\r\n\r\n[Tail]\r\nx=1\r\n");
    platform::ProfileFile f(path);
    ASSERT_TRUE(f.WriteString("orvn", "GAME", "2"));     // replaced in place, case kept as written
    ASSERT_TRUE(f.WriteString("Orvn", "weekdays", "3")); // appended to its section
    ASSERT_TRUE(f.WriteString("New", "k", "v"));         // a new section at the end
    EXPECT_EQ(TempHome::ReadFile(path),
              "; keep me\r\n[Orvn]\r\nGAME=2\r\nweekdays=3\r\n\r\n[Tail]\r\nx=1\r\n[New]\r\nk=v\r\n");
    ASSERT_TRUE(f.DeleteKey("Orvn", "weekdays"));
    EXPECT_EQ(f.GetString("Orvn", "weekdays", "gone"), "gone");
    // A file is created, its folder is not; the error names the file.
    const std::string nowhere = home.Root() + "/no/such/folder/a.ini";
    const auto notWritten = platform::ProfileFile(nowhere).WriteString("S", "k", "v");
    ASSERT_FALSE(notWritten);
    EXPECT_NE(notWritten.error().what.find(nowhere), std::string::npos) << notWritten.error().what;
}

// A file beyond the size limit is damaged: it reads as empty and stays as it
// is; the first write keeps it aside under a name not yet taken, whole, and
// starts a new file. The limit itself is still a file to read.
TEST(ProfileFile, AnOversizedFileIsKeptAsideWholeAndReadAsEmpty) {
    TempHome home;
    const std::string path = home.Root() + "/Statistic.ini";
    const std::string head = "[Orvn]\r\nGame=7\r\n; ";
    auto fileOf = [&](std::uint64_t size, char fill) {
        return head + std::string(size - head.size() - 2, fill) + "\r\n";
    };
    platform::ProfileFile f(path);

    const std::string largest = fileOf(platform::kMaxProfileFileBytes, 'a');
    TempHome::WriteFile(path, largest);
    EXPECT_EQ(f.GetString("Orvn", "Game", "0"), "7");
    const auto tooLarge = f.WriteString("Orvn", "Inst", "1"); // it would grow beyond the limit
    ASSERT_FALSE(tooLarge);
    EXPECT_NE(tooLarge.error().what.find("beyond"), std::string::npos) << tooLarge.error().what;
    EXPECT_EQ(TempHome::ReadFile(path), largest);
    ASSERT_TRUE(f.WriteString("Orvn", "Game", "8"));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

    const std::string aside[] = {path + ".damaged", path + ".damaged.1", path + ".damaged.2"};
    const char fills[] = {'b', 'c', 'd'};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(aside[i]);
        const std::string damaged = fileOf(platform::kMaxProfileFileBytes + 1, fills[i]);
        TempHome::WriteFile(path, damaged);
        EXPECT_EQ(f.GetString("Orvn", "Game", "0"), "0");
        EXPECT_EQ(f.GetInt("Orvn", "Game", -1), -1);
        EXPECT_EQ(TempHome::ReadFile(path), damaged); // reading leaves it alone
        ASSERT_TRUE(f.Update("Orvn", "Game", [](const std::optional<std::string>& v) {
            return std::to_string(std::stoi(v.value_or("0")) + 1);
        }));
        EXPECT_EQ(TempHome::ReadFile(path), "[Orvn]\r\nGame=1\r\n");
        EXPECT_EQ(TempHome::ReadFile(aside[i]), damaged);
        for (int j = 0; j < i; ++j)
            EXPECT_EQ(TempHome::ReadFile(aside[j]), fileOf(platform::kMaxProfileFileBytes + 1, fills[j]));
    }

    // A settings key alike.
    std::filesystem::create_directories(platform::SettingsStore::Folder());
    const std::string key = platform::SettingsStore::Folder() + "/CacheContent.key";
    const std::string damagedKey =
        "[Values]\r\nCacheLimit=dword:7\r\n" + std::string(platform::kMaxProfileFileBytes, ' ');
    TempHome::WriteFile(key, damagedKey);
    auto store = platform::SettingsStore::Open("CacheContent", false);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->GetDword("CacheLimit"));
    ASSERT_TRUE(store->SetDword("CacheLimit", 1048576));
    EXPECT_EQ(store->GetDword("CacheLimit"), 1048576u);
    EXPECT_EQ(TempHome::ReadFile(key + ".damaged"), damagedKey);
}

// Twenty processes each increase one counter fifty times and write a key of
// their own in between: no increase and no key may be lost.
TEST(ProfileFile, ConcurrentProcessesLoseNothing) {
    TempHome home;
    std::string path = home.Root() + "/Statistic.ini";
    constexpr int kProcesses = 20, kRounds = 50;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::ProfileFile f(path);
            bool ok = true;
            for (int i = 0; i < kRounds; ++i) {
                ok &= f.Update("Orvn", "Game", [](const std::optional<std::string>& v) {
                          return std::to_string(std::stoi(v.value_or("0")) + 1);
                      }).has_value();
                ok &= f.WriteString("Orvn", "p" + std::to_string(p), std::to_string(i)).has_value();
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    platform::ProfileFile f(path);
    EXPECT_EQ(f.GetInt("Orvn", "Game", 0), kProcesses * kRounds);
    for (int p = 0; p < kProcesses; ++p)
        EXPECT_EQ(f.GetInt("Orvn", "p" + std::to_string(p), -1), kRounds - 1);
}

// Temporary files of writes to path that are still in its folder.
std::vector<std::string> TempFilesOf(const std::string& path) {
    std::filesystem::path p(path);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
        if (e.path().filename().string().rfind(p.filename().string() + ".tmp.", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

// Something that is not a readable regular file at the path of the statistics
// file and of a settings key: reading gives the default, writing fails, and
// what is there stays as it is. (The unreadable file is tried as an unprivileged
// user in a folder that user may write, so only the read can stop the write.)
TEST(ProfileFile, AFileThatCannotBeReadIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool asNobody;
    };
    const std::string kText = "[Orvn]\r\nGame=41\r\nInst=2\r\n";
    const std::string kKeyText = "[Values]\r\nv=dword:7\r\n";
    const Case cases[] = {
        {"no read permission",
         [&](const std::string& p) {
             TempHome::WriteFile(p, p.ends_with(".key") ? kKeyText : kText);
             ::chmod(p.c_str(), 0200);
         },
         true},
        {"FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0666); }, false},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        std::string folder = platform::SettingsStore::Folder();
        std::filesystem::create_directories(folder);
        ::chmod(home.Root().c_str(), 0711);
        ::chmod(folder.c_str(), 0777);
        std::string ini = folder + "/Statistic.ini", key = folder + "/Orvn.key";
        c.make(ini);
        c.make(key);
        int failures = Forked::Run(
            [&] {
                platform::ProfileFile f(ini);
                int n = 0;
                n += f.GetString("Orvn", "Game", "dflt") != "dflt";
                n += f.GetInt("Orvn", "Game", -5) != -5;
                n += f.WriteString("Orvn", "Game", "42").has_value();
                n += f.DeleteKey("Orvn", "Inst").has_value();
                n += f.Update("Orvn", "Game", [](const auto&) { return std::string("43"); }).has_value();
                auto store = platform::SettingsStore::Open("Orvn", true);
                n += store && store->SetDword("v", 8);
                n += store && store->GetDword("v").has_value();
                return n;
            },
            c.asNobody);
        EXPECT_EQ(failures, 0);
        EXPECT_TRUE(TempFilesOf(ini).empty());
        EXPECT_TRUE(TempFilesOf(key).empty());
        for (const auto& p : {ini, key}) {
            auto type = std::filesystem::symlink_status(p).type();
            if (c.asNobody) {
                EXPECT_EQ(type, std::filesystem::file_type::regular);
                EXPECT_EQ(TempHome::ReadFile(p), p == key ? kKeyText : kText);
            } else {
                EXPECT_NE(type, std::filesystem::file_type::regular);
            }
        }
    }
}

// A link placed beforehand under the name of a temporary file (as an earlier
// version named them, "<file>.tmp.<pid>") is not written through.
TEST(ProfileFile, WritesNeverFollowALinkPlacedBeforehand) {
    TempHome home;
    std::string path = home.Root() + "/Statistic.ini", outside = home.Root() + "/home/outside";
    std::filesystem::create_symlink(outside, path + ".tmp." + std::to_string(::getpid()));
    ASSERT_TRUE(platform::ProfileFile(path).WriteString("Orvn", "Game", "1"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside)));
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::regular);
    EXPECT_EQ(TempHome::ReadFile(path), "[Orvn]\r\nGame=1\r\n");
}

// A write removes the temporary files of writers that died, and only those.
TEST(ProfileFile, WritesRemoveWhatDeadWritersLeft) {
    TempHome home;
    std::string path = home.Root() + "/Statistic.ini";
    const std::string dead = std::to_string(Forked::DeadPid()), live = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {"Statistic.ini.tmp." + dead + ".Xa9kQ2", false, true},
        {"Statistic.ini.tmp." + dead, false, true}, // as an earlier version named them
        {"Statistic.ini.tmp." + live + ".Kq3Zz0", false, false},
        {"Statistic.ini.tmp." + live + ".Ab1Cd2", true, true}, // old: a reused pid
        {"Other.ini.tmp." + dead + ".Xa9kQ2", false, false},
        {"Statistic.ini.tmp.x" + dead, false, false},
        {"Statistic.ini.bak", true, false},
    };
    for (const auto& c : cases) {
        std::string p = home.Root() + "/" + c.name;
        TempHome::WriteFile(p, std::string(1000, 'x'));
        if (c.old) {
            timespec times[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
            ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
    }
    ASSERT_TRUE(platform::ProfileFile(path).WriteString("Orvn", "Game", "1"));
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(home.Root() + "/" + c.name), !c.removed) << c.name;
}

// Writers killed at random moments lose nothing: the file always holds either
// the old or the new value and every other key, and the next write removes what
// the killed writers left.
TEST(ProfileFile, KilledWritersLoseNothingAndLeaveNothing) {
    TempHome home;
    std::string path = home.Root() + "/Statistic.ini";
    // Slow writes, to be killed in the middle: a file near the largest size stored.
    const std::string big(platform::kMaxProfileFileBytes - 1024, 'v');
    ASSERT_TRUE(platform::ProfileFile(path).WriteString("Orvn", "Inst", "3"));
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::ProfileFile f(path);
            for (int i = 0;; ++i)
                f.WriteString("Orvn", "Big", big.substr(0, big.size() - i % 2));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        platform::ProfileFile f(path);
        EXPECT_EQ(f.GetString("Orvn", "Inst", ""), "3");
        auto value = f.Find("Orvn", "Big");
        if (value) {
            EXPECT_GE(value->size(), big.size() - 1);
        }
    }
    ASSERT_TRUE(platform::ProfileFile(path).WriteString("Orvn", "Game", "1"));
    EXPECT_EQ(TempFilesOf(path), std::vector<std::string>{});
    EXPECT_EQ(platform::ProfileFile(path).GetString("Orvn", "Inst", ""), "3");
}

} // namespace
