// How a process that shows pages loads the web layer the program file carries:
// from a copy of its own with a real path, whatever the temporary folder and the
// kernel's rule on executable memory files; a damaged image is refused with the
// engine's message. Game-hall processes ("/gmhall /<id>") against a stand-in
// main window (embed-host) under Xvfb.
#include "e2e/EmbedHostSuite.h"
#include "platform/EmbeddedLibrary.h"
#include "support/LauncherProbe.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
const std::string kWebLayer = std::string(ORVANE_BUILD_DIR) + "/src/web/quillet3-web.so";

// The name of this build's copy: the web layer's build id, which the stripped
// image the program carries shares with the full library of the build folder.
std::string CopyName() {
    const std::string layer = TempHome::ReadFile(kWebLayer);
    return platform::LibraryCopyName("quillet3-web", reinterpret_cast<const unsigned char*>(layer.data()),
                                     layer.size());
}

std::vector<std::string> CopiesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find("quillet3-web") != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

class WebLayerLoadTest : public EmbedHostSuite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EmbedHostSuite::SetUp());
        pages.Serve("/webgame.htm",
                    "<!DOCTYPE html><title>hall</title><body style='background:#203050'>hall");
        hostId = StartHost();
        ASSERT_FALSE(hostId.empty()) << "embed-host did not start";
    }
    void TearDown() override {
        game.reset();
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    }

    // Mounts a tmpfs with noexec on folder; false (with the reason) where this
    // machine does not allow it.
    bool MountNoexec(const std::string& folder, std::string& why) {
        fs::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "mode=0700") != 0) {
            why = std::string("cannot mount a noexec tmpfs here: ") + std::strerror(errno);
            return false;
        }
        mounted = folder;
        return true;
    }
    // Starts "/gmhall /<host>" of program, behind the words of wrapper when given.
    void StartHall(const std::string& program, const std::vector<std::string>& wrapper = {},
                   const std::map<std::string, std::string>& extraEnv = {}) {
        std::vector<std::string> argv = wrapper;
        argv.insert(argv.end(), {program, "/gmhall", "/" + hostId});
        std::map<std::string, std::string> env = home->Env();
        for (const auto& [k, v] : extraEnv)
            env[k] = v;
        game = std::make_unique<ChildProcess>(argv, env, home->Home().Root() + "/launcher.out");
    }
    bool Announced() const {
        for (const Msg& m : HostMessages())
            if (m.id == kGameWnd) return true;
        return false;
    }
    // The process running program (the hall may run below a wrapper).
    static pid_t ProcessOf(const std::string& program) {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code ec;
            if (fs::equivalent(entry.path() / "exe", program, ec))
                return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
        }
        return 0;
    }
    // The hall showed its page, its process mapped the web layer from
    // folder/<this build's copy>, and nothing from memory.
    void ExpectLoadedFrom(const std::string& program, const std::string& folder) {
        ASSERT_TRUE(WaitForAnnouncement(30s))
            << "the hall did not show its page\n"
            << TempHome::ReadFile(home->Home().Root() + "/launcher.out");
        EXPECT_TRUE(LauncherProbe::WaitFor([&] { return pages.Count("GET /webgame.htm") > 0; }, 30s))
            << "the page was not asked for";
        const pid_t pid = ProcessOf(program);
        ASSERT_GT(pid, 0);
        const std::string maps = TempHome::ReadFile("/proc/" + std::to_string(pid) + "/maps");
        const std::string copy = folder + "/" + CopyName();
        EXPECT_NE(maps.find(copy + "\n"), std::string::npos) << maps;
        EXPECT_EQ(maps.find(copy + " (deleted)"), std::string::npos);
        EXPECT_EQ(maps.find("memfd:quillet3-web"), std::string::npos);
        EXPECT_EQ(CopiesIn(folder), std::vector<std::string>{CopyName()});
        // Built with the sanitizers, the process found nothing to report so far.
        const std::string output = TempHome::ReadFile(home->Home().Root() + "/launcher.out");
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
    }
    std::string Log() const {
        return TempHome::ReadFile(home->Home().Root() + "/state/6182/GameLogin/quillet3.log");
    }

    std::string hostId, mounted;
};

// The copy lies beside the program under the layer's build id, and a debugger
// attached to the running process names the layer's functions from it.
TEST_F(WebLayerLoadTest, LoadsFromACopyBesideTheProgramThatADebuggerReads) {
    const std::string program = home->InstallCopy();
    StartHall(program);
    ASSERT_NO_FATAL_FAILURE(ExpectLoadedFrom(program, home->InstallFolder()));
    const std::string gdb = Capture("timeout 120 gdb -nx -batch -p " + std::to_string(ProcessOf(program)) +
                                    " -ex 'info symbol OrvaneWebEntry' 2>&1");
    EXPECT_NE(gdb.find("OrvaneWebEntry in section .text of " + home->InstallFolder() + "/" + CopyName()),
              std::string::npos)
        << gdb;
}

// A temporary folder mounted noexec plays no part.
TEST_F(WebLayerLoadTest, LoadsWithATemporaryFolderMountedNoexec) {
    std::string why;
    if (!MountNoexec(home->Env().at("TMPDIR"), why)) GTEST_SKIP() << why;
    const std::string program = home->InstallCopy();
    StartHall(program);
    ExpectLoadedFrom(program, home->InstallFolder());
}

// A kernel that refuses executable memory files (vm.memfd_noexec=2, set in a pid
// namespace of the hall's own so that no other process of this machine sees
// it), with a noexec temporary folder too where one can be mounted: no way
// into memory or the temporary folder is left, and the hall still shows its page.
TEST_F(WebLayerLoadTest, LoadsWhereTheKernelRefusesExecutableMemoryFiles) {
    const std::string probe = Capture(
        "unshare --pid --fork sh -c 'echo 2 > /proc/sys/vm/memfd_noexec && cat /proc/sys/vm/memfd_noexec' "
        "2>&1");
    if (probe != "2\n") GTEST_SKIP() << "vm.memfd_noexec cannot be set to 2 here: " << probe;
    std::string why;
    if (!MountNoexec(home->Env().at("TMPDIR"), why))
        std::cerr << why << "; the temporary folder stays as it is\n";
    const std::string program = home->InstallCopy();
    StartHall(program, {"unshare", "--pid", "--fork", "--kill-child", "sh", "-c",
                        "echo 2 > /proc/sys/vm/memfd_noexec && \"$@\"", "sh"});
    ExpectLoadedFrom(program, home->InstallFolder());
}

// A program in a folder that is not the user's own (a system copy in /usr/bin)
// keeps its copy in the user's cache folder.
TEST_F(WebLayerLoadTest, ASystemCopyKeepsItsCopyInTheUsersCache) {
    const std::string system = home->Home().Root() + "/usr/bin";
    fs::create_directories(system);
    fs::copy_file(std::string(ORVANE_BUILD_DIR) + "/quillet3", system + "/quillet3");
    ASSERT_EQ(::chown(system.c_str(), 65534, 65534), 0);
    const std::string cache = home->Home().Root() + "/cache";
    StartHall(system + "/quillet3", {}, {{"XDG_CACHE_HOME", cache}});
    ExpectLoadedFrom(system + "/quillet3", cache + "/6182/GameLogin");
    EXPECT_TRUE(CopiesIn(system).empty());
}

// The image inside the program file damaged: the hall says "初始化OLE库失败" as
// when the engine cannot start, logs why, and leaves no copy behind.
TEST_F(WebLayerLoadTest, ADamagedImageIsRefusedWithTheEnginesMessage) {
    const std::string image =
        TempHome::ReadFile(std::string(ORVANE_BUILD_DIR) + "/src/web/quillet3-web.image");
    ASSERT_GT(image.size(), 4096u);
    const std::string original = TempHome::ReadFile(std::string(ORVANE_BUILD_DIR) + "/quillet3");
    const std::size_t at = original.find(image.substr(0, 4096));
    ASSERT_NE(at, std::string::npos) << "the program does not carry the image";
    const struct {
        const char* what;
        std::size_t offset;
        std::string bytes;
    } cases[] = {
        {"its ELF header broken", 1, "XYZ"},
        {"made for another processor", 18, std::string("\x28\x00", 2)},
    };
    LauncherProbe probe(*desktop);
    for (const auto& c : cases) {
        std::string damaged = original;
        damaged.replace(at + c.offset, c.bytes.size(), c.bytes);
        const std::string program = home->InstallFolder() + "/quillet3";
        fs::create_directories(home->InstallFolder());
        fs::remove(program);
        TempHome::WriteFile(program, damaged);
        fs::permissions(program, fs::perms::owner_all);
        StartHall(program);
        const std::string box = probe.WaitForMessageBox(30s);
        EXPECT_FALSE(box.empty()) << c.what << ": no message box";
        EXPECT_FALSE(Announced()) << c.what;
        EXPECT_NE(Log().find("the web layer cannot be loaded"), std::string::npos) << c.what << "\n" << Log();
        EXPECT_TRUE(CopiesIn(home->InstallFolder()).empty()) << c.what;
        game.reset();
        LauncherProbe::WaitFor([&] { return probe.MessageBox().empty(); }, 10s);
    }
}

} // namespace
