// Self-update as a user meets it: the portal publishes another build, the
// launcher shows its progress dialog, swaps the file and starts the new one.
#include "platform/HttpClient.h"
#include "platform/Md5.h"
#include "support/DesktopSuite.h"
#include "support/LauncherProbe.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
const std::string kLauncher = std::string(ORVANE_BUILD_DIR) + "/quillet3";

std::string Md5(const std::string& path) {
    return platform::Md5HexOfFile(path).value_or("");
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Processes running the program file at path (the restarted launcher is not our
// child): ended by their ids when a test is done.
std::vector<pid_t> ProcessesOf(const std::string& path) {
    std::vector<pid_t> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        pid_t pid = std::atoi(entry.path().filename().c_str());
        std::error_code ec;
        if (pid > 0 && fs::read_symlink(entry.path() / "exe", ec).string().rfind(path, 0) == 0)
            pids.push_back(pid);
    }
    return pids;
}

class UpdateTest : public DesktopSuite {
protected:
    static void SetUpTestSuite() {
        DesktopSuite::SetUpTestSuite();
        // Another build: the same program with a few bytes more, so its digest differs.
        otherBuild = portalFolder->Root() + "/quillet3-next";
        fs::copy_file(kLauncher, otherBuild);
        std::ofstream(otherBuild, std::ios::app | std::ios::binary) << "\nanother build\n";
    }
    void SetUp() override {
        ASSERT_FALSE(desktop->Display().empty()) << "Xvfb did not start";
        ASSERT_NE(portal->Port(), 0) << "the portal did not start";
        Publish("");
        logStart = portal->LogLines().size();
    }
    void TearDown() override {
        for (const std::string& program : programs)
            for (pid_t pid : ProcessesOf(program))
                ::kill(pid, SIGKILL);
    }
    // Sets what the portal's update server publishes (empty: nothing).
    static void Publish(const std::string& query) {
        platform::HttpHandlers handlers;
        handlers.onBody = [](const char*, std::size_t) { return true; };
        platform::HttpGet(
            {"127.0.0.1", static_cast<std::uint16_t>(portal->Port()), "__control/update?" + query}, "",
            &handlers);
    }
    std::vector<std::string> NewRequests() const {
        auto all = portal->LogLines();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    }
    std::size_t Count(const std::string& target) const {
        std::size_t n = 0;
        for (const auto& r : NewRequests())
            if (r.find("\"target\":\"" + target) != std::string::npos) ++n;
        return n;
    }
    bool WaitForRequest(const std::string& target, std::chrono::milliseconds timeout) const {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (Count(target) > 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    std::string Installed(const LauncherHome& home) {
        std::string path = home.InstallCopy();
        programs.push_back(path);
        return path;
    }
    static bool UpdTimeWritten(const LauncherHome& home) {
        return TempHome::ReadFile(home.Home().Root() + "/config/6182/GameLogin/Orvn.key").find("UpdTime") !=
               std::string::npos;
    }

    static std::string otherBuild;
    std::size_t logStart = 0;
    std::vector<std::string> programs;
};
std::string UpdateTest::otherBuild;

TEST_F(UpdateTest, ShortcutStartShowsProgressSwapsAndStartsTheNewBuild) {
    LauncherHome home(*desktop, *portal);
    const std::string program = Installed(home);
    const std::string folder = home.InstallFolder();
    // The copy of the web layer an earlier build left beside the program.
    const std::string staleCopy = folder + "/quillet3-web-" + std::string(40, '0') + ".so";
    TempHome::WriteFile(staleCopy, "an earlier build's web layer");
    // Slow enough to see the dialog at work.
    Publish("publish=" + otherBuild + "&rate=2500000");
    auto launcher = home.Run(program, {"/Orvn"});

    ASSERT_TRUE(desktop->WaitForWindow("^版本更新中...$", 20s));
    std::this_thread::sleep_for(1500ms);
    auto ids = desktop->Windows("^版本更新中...$");
    ASSERT_EQ(ids.size(), 1u);
    Desktop::Geometry g = desktop->WindowGeometry(ids[0]);
    EXPECT_EQ(g.w, 422);
    EXPECT_EQ(g.h, 115);
    EXPECT_NEAR(g.x, (1280 - 422) / 2, 1); // centred on the screen
    EXPECT_NEAR(g.y, (800 - 115) / 2, 1);
    fs::create_directories(std::string(ORVANE_BUILD_DIR) + "/shots");
    const std::string shot = std::string(ORVANE_BUILD_DIR) + "/shots/update-progress.png";
    desktop->Screenshot(shot);
    // Part way: the bar's left end shows the (green) fill, its right end the background.
    QImage screen(QString::fromStdString(shot));
    ASSERT_FALSE(screen.isNull());
    const int barY = g.y + 59 + 10;
    const QColor left = screen.pixelColor(g.x + 17 + 12, barY),
                 right = screen.pixelColor(g.x + 17 + 375, barY);
    EXPECT_GT(left.green(), left.red() + 40) << left.name().toStdString();
    EXPECT_LT(std::abs(right.green() - right.red()), 30) << right.name().toStdString();
    EXPECT_TRUE(fs::exists(folder + "/NewOrvn.exe")); // still arriving

    ASSERT_EQ(launcher->Wait(60s), 0);
    EXPECT_EQ(Md5(program), Md5(otherBuild));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(folder + "/NewOrvn.exe"));
    EXPECT_TRUE(UpdTimeWritten(home));
    EXPECT_EQ(Count("/update/ConfigOrvn.htm"), 1u);
    EXPECT_EQ(Count("/download/quillet3-next"), 1u);
    // The new build started without arguments, in the install folder (mode 3):
    // it reports its start and removes the old program left beside it.
    ASSERT_TRUE(WaitForRequest("/active.htm?tag=orvn", 30s));
    for (int i = 0; i < 100 && fs::exists(folder + "/OldOrvn.exe"); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(folder + "/OldOrvn.exe"));
    // With the old program went the old web layer; the new build's login page
    // runs on a copy of its own.
    EXPECT_FALSE(fs::exists(staleCopy));
    auto webCopies = [&] {
        std::vector<std::string> copies;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("quillet3-web-", 0) == 0)
                copies.push_back(e.path().string());
        return copies;
    };
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return webCopies().size() == 1; }, 30s));
    for (const std::string& copy : webCopies())
        EXPECT_NE(copy, staleCopy);

    // The new build waits at its login page; giving that login up ends it.
    LauncherProbe probe(*desktop);
    ASSERT_TRUE(probe.EndAtMainWindow(program, 30s));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.Launchers(program).empty(); }, 30s));

    // A second start on the same day asks nothing of the update server.
    logStart = portal->LogLines().size();
    auto again = home.Run(program, {"/Orvn"});
    // It goes on to its main window; a login given up there ends it.
    ASSERT_TRUE(probe.EndAtMainWindow(program, 30s));
    ASSERT_EQ(again->Wait(30s), 0);
    EXPECT_EQ(Count("/update/ConfigOrvn.htm"), 0u);
    EXPECT_EQ(Count("/active.htm?tag=orvn"), 1u);
}

TEST_F(UpdateTest, UpdateSwitchDownloadsEvenTheSameBuild) {
    LauncherHome home(*desktop, *portal);
    const std::string program = Installed(home);
    const std::string before = Md5(program);
    const ino_t inode = Inode(program);
    Publish("publish=" + program);
    auto launcher = home.Run(program, {"/update"});
    ASSERT_EQ(launcher->Wait(60s), 0);
    EXPECT_EQ(Count("/download/quillet3"), 1u);
    EXPECT_EQ(Md5(program), before);
    EXPECT_NE(Inode(program), inode); // a new file in its place
    EXPECT_TRUE(UpdTimeWritten(home));
    EXPECT_TRUE(WaitForRequest("/active.htm?tag=orvn", 30s)); // the restarted program
}

TEST_F(UpdateTest, FailedDownloadsLeaveTheProgramUntouched) {
    struct Case {
        const char* name;
        std::string publish;
        bool complete; // the whole file arrived: the day is noted as after an update
    };
    const Case cases[] = {
        {"refused address", "&addr=http://elsewhere.example/6182yx.com/x", false},
        {"500 answer", "&status=500", false},
        {"short body", "&short=100000", false},
        {"wrong key", "&key=0123456789abcdef0123456789ab3001", true},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"/Orvn", "/update"}) {
            SCOPED_TRACE(std::string(c.name) + " " + mode);
            LauncherHome home(*desktop, *portal);
            const std::string program = Installed(home);
            const std::string before = Md5(program);
            Publish("publish=" + otherBuild + c.publish);
            logStart = portal->LogLines().size();
            auto launcher = home.Run(program, {mode});
            // Start-up goes on to the main window; a login given up there ends it.
            ASSERT_TRUE(LauncherProbe(*desktop).EndAtMainWindow(program, 60s));
            ASSERT_EQ(launcher->Wait(30s), 0);
            EXPECT_EQ(Count("/update/ConfigOrvn.htm"), 1u);
            EXPECT_EQ(Md5(program), before);
            EXPECT_FALSE(fs::exists(home.InstallFolder() + "/NewOrvn.exe"));
            EXPECT_FALSE(fs::exists(home.InstallFolder() + "/OldOrvn.exe"));
            EXPECT_EQ(UpdTimeWritten(home), c.complete);
            // The shortcut start goes on with its statistics and report; "/update"
            // opens the main window without either.
            const bool shortcut = std::string(mode) == "/Orvn";
            EXPECT_EQ(Count("/active.htm"), shortcut ? 1u : 0u);
            EXPECT_EQ(fs::exists(home.StatisticPath()), shortcut);
        }
    }
}

// A published file that arrives whole but does not match its key is thrown
// away once: the next shortcut start of that day neither asks for the
// configuration nor downloads the program again.
TEST_F(UpdateTest, RefusedDownloadIsNotRepeatedTheSameDay) {
    LauncherHome home(*desktop, *portal);
    const std::string program = Installed(home);
    const std::string before = Md5(program);
    Publish("publish=" + otherBuild + "&key=0123456789abcdef0123456789ab3001");
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto launcher = home.Run(program, {"/Orvn"});
        ASSERT_TRUE(LauncherProbe(*desktop).EndAtMainWindow(program, 60s));
        ASSERT_EQ(launcher->Wait(30s), 0);
        EXPECT_EQ(Count("/update/ConfigOrvn.htm"), 1u);
        EXPECT_EQ(Count("/download/"), 1u);
        EXPECT_TRUE(UpdTimeWritten(home));
        EXPECT_EQ(Md5(program), before);
    }
}

} // namespace
