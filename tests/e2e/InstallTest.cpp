// Installation from a downloaded program file, uninstallation with the
// self-removal script, and the crash dump: real launcher processes in a
// temporary home under Xvfb with a window manager, against the local portal.
#include "platform/ProfileFile.h"
#include "support/DesktopSuite.h"
#include "support/VersionedCopy.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
const std::string kLauncher = std::string(ORVANE_BUILD_DIR) + "/quillet3";

// Ends every process whose program file lies below folder (the installed copies
// start detached, outside the test's process groups).
void KillProgramsBelow(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ec;
        std::string exe = fs::read_symlink(entry.path() / "exe", ec).string();
        if (!ec && exe.rfind(folder + "/", 0) == 0)
            ::kill(std::atoi(entry.path().filename().c_str()), SIGKILL);
    }
}

template <class F> bool WaitUntil(F done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

class InstallTest : public DesktopSuite {
protected:
    void SetUp() override {
        ASSERT_FALSE(desktop->Display().empty()) << "Xvfb did not start";
        ASSERT_NE(portal->Port(), 0) << "the portal did not start";
        logStart = portal->LogLines().size();
    }
    void TearDown() override {
        for (auto& h : homes)
            KillProgramsBelow(h->Home().Root());
    }

    LauncherHome& NewHome(const std::string& probeSite = "") {
        homes.push_back(std::make_unique<LauncherHome>(*desktop, *portal, probeSite));
        return *homes.back();
    }
    // A launcher process with the home's environment and the given additions.
    std::unique_ptr<ChildProcess> Run(const LauncherHome& h, const std::vector<std::string>& argv,
                                      std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> env = h.Env();
        env["FANCY3D_STUB_LOG"] = h.Home().Root() + "/installer.log";
        for (auto& [k, v] : extra)
            env[k] = v;
        return std::make_unique<ChildProcess>(argv, env, h.Home().Root() + "/launcher.out");
    }
    // Requests the portal received since the test began whose target starts with path.
    std::vector<std::string> Requests(const std::string& path) const {
        auto all = portal->LogLines();
        std::vector<std::string> out;
        for (auto i = logStart; i < all.size(); ++i)
            if (all[i].find("\"target\":\"" + path) != std::string::npos) out.push_back(all[i]);
        return out;
    }
    static std::string Stat(const std::string& installFolder, const char* key) {
        return platform::ProfileFile(installFolder + "/Statistic.ini").GetString("Orvn", key, "-");
    }
    static std::string Validate(const std::string& file) {
        return Capture("desktop-file-validate '" + file + "' 2>&1; echo rc=$?");
    }
    // The program file as a browser leaves it in the download folder.
    static std::string Download(const LauncherHome& h) {
        std::string dl = h.Home().Root() + "/home/Downloads";
        fs::create_directories(dl);
        fs::copy_file(kLauncher, dl + "/quillet3", fs::copy_options::overwrite_existing);
        return dl + "/quillet3";
    }

    std::set<std::string> Boxes() const {
        auto ids = desktop->Windows("^6182Orvane$");
        return {ids.begin(), ids.end()};
    }
    // A message box titled "6182Orvane" that is not among known; "" after the timeout.
    std::string WaitForNewBox(std::set<std::string>& known) {
        std::string found;
        WaitUntil(
            [&] {
                for (auto& id : desktop->Windows("^6182Orvane$"))
                    if (!known.count(id)) found = id;
                return !found.empty();
            },
            20s);
        if (!found.empty()) {
            known.insert(found);
            std::this_thread::sleep_for(300ms);
        }
        return found;
    }
    // Buttons lie 30 pixels above the box's bottom: one centred, or "是" left of centre.
    void Click(const std::string& box, bool yesOfTwo) {
        Desktop::Geometry g = desktop->WindowGeometry(box);
        int x = g.x + g.w / 2 - (yesOfTwo ? 10 + 28 : 0);
        desktop->Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(g.y + g.h - 30 - 11) +
                     " click 1");
    }
    // Answers the uninstaller's question with yes and its final message with OK.
    void ConfirmUninstall(std::set<std::string>& known) {
        std::string question = WaitForNewBox(known);
        ASSERT_FALSE(question.empty()) << "no question";
        Click(question, true);
        std::string done = WaitForNewBox(known);
        ASSERT_FALSE(done.empty()) << "no final message";
        Click(done, false);
    }

    std::size_t logStart = 0;
    std::vector<std::unique_ptr<LauncherHome>> homes;
};

TEST_F(InstallTest, DownloadedFileInstallsItselfWithShortcutsAndPlugin) {
    for (bool linkedDataHome : {false, true}) {
        SCOPED_TRACE(linkedDataHome ? "XDG_DATA_HOME through a link" : "plain XDG_DATA_HOME");
        logStart = portal->LogLines().size();
        LauncherHome& h = NewHome();
        const std::string root = h.Home().Root();
        std::string dataHome = root + "/data";
        if (linkedDataHome) {
            fs::create_directories(root + "/elsewhere/data");
            fs::create_symlink(root + "/elsewhere/data", root + "/data-link");
            dataHome = root + "/data-link";
        }
        const std::string folder = dataHome + "/6182/GameLogin";
        const std::string installed = folder + "/quillet3";
        const std::string downloaded = Download(h);

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            auto first = Run(h, {downloaded}, {{"XDG_DATA_HOME", dataHome}, {"FANCY3D_STUB_SECONDS", "30"}});
            ASSERT_EQ(first->Wait(60s), 0);
            EXPECT_EQ(Stat(folder, "Inst"), std::to_string(run));
            auto reports = Requests("/install.htm");
            ASSERT_EQ(reports.size(), static_cast<std::size_t>(run));
            EXPECT_NE(reports.back().find("?tag=orvn&ver=3.0.0.1&count=" + std::to_string(run) + "\""),
                      std::string::npos)
                << reports.back();
            // The installed copy started without arguments: mode 3, its statistics and report.
            EXPECT_TRUE(
                WaitUntil([&] { return Requests("/active.htm?tag=orvn").size() == std::size_t(run); }, 20s));
            EXPECT_EQ(Stat(folder, "Game"), std::to_string(run));
        }
        EXPECT_EQ(TempHome::ReadFile(installed), TempHome::ReadFile(kLauncher));
        EXPECT_EQ(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

        const std::string menu = dataHome + "/applications/6182登录器";
        const struct {
            std::string file, args;
        } shortcuts[] = {{root + "/home/Desktop/6182Orvane.desktop", "/Orvn"},
                         {menu + "/6182Orvane.desktop", "/Orvn"},
                         {menu + "/卸载 6182Orvane.desktop", "/uninst"}};
        for (const auto& s : shortcuts) {
            EXPECT_EQ(Validate(s.file), "rc=0\n") << s.file;
            EXPECT_NE(TempHome::ReadFile(s.file).find("\nExec=" + installed + " " + s.args + "\n"),
                      std::string::npos)
                << TempHome::ReadFile(s.file);
        }
        EXPECT_NE(TempHome::ReadFile(root + "/config/6182/GameLogin/Orvn.key").find("DisableDays=hex:"),
                  std::string::npos);

        // The plug-in installer: extracted to the temporary folder, run twice with
        // its command line. It would keep its dialog open for half a minute: each
        // time the watcher closed it at once, before the installer ended.
        EXPECT_TRUE(fs::exists(root + "/tmp/uwp.zip"));
        EXPECT_TRUE(fs::exists(root + "/tmp/uwp.exe"));
        struct InstallerRun {
            std::string args;
            long long shown = 0, closed = 0, exit = 0;
        };
        std::vector<InstallerRun> runs;
        const std::string logText = TempHome::ReadFile(root + "/installer.log");
        SCOPED_TRACE("installer's log:\n" + logText);
        std::istringstream log(logText);
        for (std::string word; log >> word;) {
            std::string rest;
            std::getline(log, rest);
            if (word == "args") {
                runs.push_back({rest});
            } else if (!runs.empty()) {
                InstallerRun& r = runs.back();
                const long long at = std::stoll(rest);
                if (word == "shown") r.shown = at;
                if (word == "closed") r.closed = at;
                if (word == "exit") r.exit = at;
            }
        }
        ASSERT_EQ(runs.size(), 2u);
        for (const auto& r : runs) {
            EXPECT_EQ(r.args, " /AllUsers /S");
            ASSERT_NE(r.shown, 0) << "the dialog was never shown";
            ASSERT_NE(r.closed, 0) << "the dialog was not closed by the watcher";
            EXPECT_GE(r.closed, r.shown);
            // The watcher looks every 100 ms; a second is room for a busy machine and still
            // far from the 30 s after which the stand-in would close itself.
            EXPECT_LE(r.closed - r.shown, 1000) << "closed late";
            EXPECT_GE(r.exit, r.closed);
        }
        KillProgramsBelow(root);
    }
}

TEST_F(InstallTest, AnOlderDownloadNeverReplacesANewerInstalledProgram) {
    // The installed copy updated itself to 9.0.0.1 since; then a 3.0.0.1 download
    // runs. An older installed copy, or one without a note, is replaced as before.
    for (const char* installedVersion : {"9.0.0.1", "2.0.0.1", ""}) {
        SCOPED_TRACE(installedVersion);
        LauncherHome& h = NewHome();
        const std::string installed = h.InstallFolder() + "/quillet3";
        fs::create_directories(h.InstallFolder());
        if (*installedVersion)
            VersionedCopy(kLauncher, installed, installedVersion);
        else
            TempHome::WriteFile(installed, "#!/bin/sh\nexit 0\n");
        const std::string before = TempHome::ReadFile(installed);
        auto first = Run(h, {Download(h)}, {{"FANCY3D_STUB_SECONDS", "1"}});
        ASSERT_EQ(first->Wait(60s), 0);
        const bool newer = std::string(installedVersion) == "9.0.0.1";
        EXPECT_EQ(TempHome::ReadFile(installed) == before, newer);
        EXPECT_EQ(TempHome::ReadFile(installed) == TempHome::ReadFile(kLauncher), !newer);
        // The rest of the first run is as always.
        EXPECT_EQ(Stat(h.InstallFolder(), "Inst"), "1");
        KillProgramsBelow(h.Home().Root());
    }
}

TEST_F(InstallTest, UninstallRemovesEverythingAndTheFileOnceTheLastProcessEnds) {
    LauncherHome& h = NewHome();
    const std::string root = h.Home().Root();
    ASSERT_EQ(Run(h, {Download(h)})->Wait(60s), 0);
    WaitUntil([&] { return Requests("/active.htm").size() == 1; }, 20s);
    // The installed copy's login page runs on a copy of the web layer beside it.
    auto webCopies = [&] {
        std::vector<std::string> copies;
        for (const auto& e : fs::directory_iterator(h.InstallFolder()))
            if (e.path().filename().string().rfind("quillet3-web-", 0) == 0)
                copies.push_back(e.path().string());
        return copies;
    };
    EXPECT_TRUE(WaitUntil([&] { return webCopies().size() == 1; }, 30s));
    KillProgramsBelow(root); // the installed copy's main window, whose title a box shares
    const std::string installed = h.InstallFolder() + "/quillet3";
    const std::string desktopDir = root + "/home/Desktop";
    TempHome::WriteFile(desktopDir + "/6182网页游戏.desktop", "the portal's shortcut");

    // Another launcher process of the same file stays open meanwhile.
    std::set<std::string> known = Boxes();
    auto other = Run(h, {installed, "/uninst"});
    ASSERT_FALSE(WaitForNewBox(known).empty());
    auto uninstaller = Run(h, {installed, "/uninst"});
    ConfirmUninstall(known);
    ASSERT_EQ(uninstaller->Wait(20s), 0);

    EXPECT_FALSE(fs::exists(root + "/config/6182/GameLogin/Orvn.key"));
    EXPECT_TRUE(fs::is_empty(desktopDir));
    EXPECT_FALSE(fs::exists(root + "/data/applications/6182登录器"));
    EXPECT_EQ(Stat(h.InstallFolder(), "UnInst"), "1");
    auto reports = Requests("/uninstall.htm");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("?tag=orvn&ver=3.0.0.1&count=1\""), std::string::npos) << reports[0];

    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(fs::exists(installed)) << "deleted while another process runs it";
    other->Terminate();
    other->Wait(10s);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(installed); }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return webCopies().empty(); }, 5s));
    // Statistic.ini was beside the program: the folder and the file stay.
    EXPECT_TRUE(fs::exists(h.StatisticPath()));
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (auto& e : fs::directory_iterator(root + "/tmp"))
                if (e.path().filename().string().rfind("DelSelf", 0) == 0) return false;
            return true;
        },
        5s))
        << "the script did not remove itself";
}

// A download that comes with its "Portal.ini" and no QUILLET3_CONFIG: the
// installed copy reaches the same portal (its report arrives here), and the
// uninstaller takes that file away with the program, leaving the statistics.
TEST_F(InstallTest, PortalConfigBesideTheDownloadIsInstalledAndUninstalledWithIt) {
    LauncherHome& h = NewHome();
    const std::string root = h.Home().Root();
    const std::string downloaded = Download(h);
    const std::string config = TempHome::ReadFile(root + "/Portal.ini");
    ASSERT_FALSE(config.empty());
    TempHome::WriteFile(fs::path(downloaded).parent_path().string() + "/Portal.ini", config);
    auto runWithoutVariable = [&](const std::vector<std::string>& argv) {
        std::map<std::string, std::string> env = h.Env();
        env.erase("QUILLET3_CONFIG");
        env["FANCY3D_STUB_LOG"] = root + "/installer.log";
        return std::make_unique<ChildProcess>(argv, env, root + "/launcher.out");
    };

    ASSERT_EQ(runWithoutVariable({downloaded})->Wait(60s), 0);
    EXPECT_EQ(Requests("/install.htm").size(), 1u);
    const std::string installedConfig = h.InstallFolder() + "/Portal.ini";
    EXPECT_EQ(TempHome::ReadFile(installedConfig), config);
    EXPECT_TRUE(WaitUntil([&] { return Requests("/active.htm?tag=orvn").size() == 1; }, 20s))
        << "the installed copy did not reach the portal";
    KillProgramsBelow(root);

    std::set<std::string> known = Boxes();
    auto uninstaller = runWithoutVariable({h.InstallFolder() + "/quillet3", "/uninst"});
    ConfirmUninstall(known);
    ASSERT_EQ(uninstaller->Wait(20s), 0);
    EXPECT_EQ(Requests("/uninstall.htm").size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(h.InstallFolder() + "/quillet3"); }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(installedConfig); }, 5s));
    EXPECT_TRUE(fs::exists(h.StatisticPath()));
    // The download folder's copy is the user's.
    EXPECT_EQ(TempHome::ReadFile(fs::path(downloaded).parent_path().string() + "/Portal.ini"), config);
}

TEST_F(InstallTest, UninstallOfAProgramAloneRemovesItsFolderWhateverItsName) {
    LauncherHome& h = NewHome();
    const std::string root = h.Home().Root();
    const std::string marker = root + "/pwned";
    const std::string folder = root + "/it's $(touch " + marker + ") `touch " + marker + "`";
    fs::create_directories(folder);
    fs::copy_file(kLauncher, folder + "/quillet3");
    const std::string menu = root + "/data/applications/6182登录器";
    fs::create_directories(menu);
    TempHome::WriteFile(menu + "/other.desktop", "another program's entry");

    std::set<std::string> known = Boxes();
    auto uninstaller = Run(h, {folder + "/quillet3", "/uninst"});
    ConfirmUninstall(known);
    ASSERT_EQ(uninstaller->Wait(20s), 0);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder); }, 10s));
    EXPECT_TRUE(fs::exists(menu + "/other.desktop"));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(InstallTest, CrashLeavesADumpBesideTheProgramThatLldbOpens) {
    LauncherHome& h = NewHome("http://127.0.0.1:9/"); // offline: the launcher waits in its message box
    const std::string installed = h.InstallCopy();
    std::set<std::string> known = Boxes();
    auto launcher = Run(h, {installed, "/Orvn"});
    ASSERT_FALSE(WaitForNewBox(known).empty());
    ::kill(launcher->Pid(), SIGSEGV);
    EXPECT_EQ(launcher->Wait(20s), 128 + SIGSEGV);
    const std::string dump = h.InstallFolder() + "/quillet3.dmp";
    ASSERT_TRUE(fs::exists(dump));
    std::string lldb = Capture("lldb -b -c '" + dump + "' -o 'thread list' -o 'image list' 2>&1");
    EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
    EXPECT_NE(lldb.find(installed), std::string::npos) << lldb;
}

} // namespace
