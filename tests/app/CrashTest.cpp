// The crash filter in a real crashing process: the dump beside the program file,
// readable by lldb, naming the crashing thread; one dump per process.
#include "app/CrashDump.h"
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sstream>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
const std::string kProbe = std::string(ORVANE_BUILD_DIR) + "/crash-probe";

TEST(DumpPath, ExtensionOfTheFileNameOnly) {
    const struct {
        const char* program;
        const char* dump;
    } cases[] = {
        {"/opt/x/Launcher.exe", "/opt/x/Launcher.dmp"},
        {"/home/u/.local/share/6182/GameLogin/quillet3", "/home/u/.local/share/6182/GameLogin/quillet3.dmp"},
        {"/a/b.c/prog", "/a/b.c/prog.dmp"},
        {"/a/.hidden", "/a/.hidden.dmp"},
        {"/a/x.tar.gz", "/a/x.tar.dmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpPathFor(c.program), c.dump) << c.program;
}

class CrashTest : public ::testing::Test {
protected:
    // Runs the probe copied under name; its exit status and what it printed.
    std::pair<int, std::string> Run(const std::string& name, const std::string& how) {
        program = home.Root() + "/" + name;
        fs::copy_file(kProbe, program);
        std::string out = program + ".out";
        ChildProcess p({program, how}, {}, out);
        auto status = p.Wait(30s);
        return {status.value_or(-1), TempHome::ReadFile(out)};
    }
    static std::string Lldb(const std::string& dump) {
        return Capture("lldb -b -c '" + dump + "' -o 'thread list' 2>&1");
    }

    TempHome home;
    std::string program;
};

TEST_F(CrashTest, FaultOnAThreadLeavesADumpNamingThatThread) {
    for (const char* how : {"null-on-thread", "overflow-on-thread"}) {
        SCOPED_TRACE(how);
        auto [status, out] = Run(std::string("Launcher-") + how + ".exe", how);
        EXPECT_EQ(status, 128 + SIGSEGV) << "the system's handling follows the dump";
        const std::string dump = home.Root() + "/Launcher-" + how + ".dmp";
        ASSERT_TRUE(fs::exists(dump));
        ASSERT_EQ(out.rfind("tid ", 0), 0u) << out;
        const std::string tid = out.substr(4, out.find('\n') - 4);
        std::string lldb = Lldb(dump);
        EXPECT_NE(lldb.find("tid = " + tid + ","), std::string::npos) << lldb;
        EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
    }
}

TEST_F(CrashTest, TwoThreadsFaultingAtOnceLeaveOneWholeDump) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto [status, out] = Run("twice-" + std::to_string(round) + ".exe", "null-on-two-threads");
        EXPECT_EQ(status, 128 + SIGSEGV);
        const std::string dump = home.Root() + "/twice-" + std::to_string(round) + ".dmp";
        ASSERT_TRUE(fs::exists(dump));
        // One of the two, whichever came first, and only that one: the other's
        // fault waits and writes nothing over it.
        std::string lldb = Lldb(dump);
        EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
        std::istringstream lines(out);
        int named = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("tid ", 0) == 0 && lldb.find("tid = " + line.substr(4) + ",") != std::string::npos)
                ++named;
        EXPECT_EQ(named, 1) << out << lldb;
    }
}

TEST_F(CrashTest, AbortOfAProgramWithoutExtensionLeavesNameDotDmp) {
    auto [status, out] = Run("probe", "abort");
    EXPECT_EQ(status, 128 + SIGABRT);
    const std::string dump = program + ".dmp";
    ASSERT_TRUE(fs::exists(dump));
    // The stack of the crashing thread leads back into the probe's main.
    std::string bt = Capture("lldb -b -c '" + dump + "' -o 'bt' 2>&1");
    EXPECT_NE(bt.find("stop reason = signal SIGABRT"), std::string::npos) << bt;
    EXPECT_NE(bt.find("probe`main"), std::string::npos) << bt;
}

TEST_F(CrashTest, SecondCrashOfTheProcessWritesNothing) {
    auto [status, out] = Run("twice.exe", "filter-twice");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::to_string(kCrashContinueSearch) + " " + std::to_string(kCrashExecuteHandler) + "\n");
    EXPECT_TRUE(fs::exists(home.Root() + "/twice.dmp.first"));
    EXPECT_FALSE(fs::exists(home.Root() + "/twice.dmp"));
    // A dump asked for without a crash shows the calling thread stopped by SIGTRAP.
    std::string lldb = Lldb(home.Root() + "/twice.dmp.first");
    EXPECT_NE(lldb.find("stop reason = signal SIGTRAP"), std::string::npos) << lldb;
}

// The launcher itself, started where no display can be opened: the application
// object ends the process with abort() while it is made, before any run mode is
// known, and even that crash leaves its dump.
TEST_F(CrashTest, LauncherCrashWhileItsApplicationObjectIsMadeLeavesADump) {
    program = home.Root() + "/quillet3";
    fs::copy_file(std::string(ORVANE_BUILD_DIR) + "/quillet3", program);
    ChildProcess p({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", program}, {},
                   program + ".out");
    EXPECT_EQ(p.Wait(30s), 128 + SIGABRT) << TempHome::ReadFile(program + ".out");
    const std::string dump = program + ".dmp";
    ASSERT_TRUE(fs::exists(dump));
    std::string lldb = Lldb(dump);
    EXPECT_NE(lldb.find("stop reason = signal SIGABRT"), std::string::npos) << lldb;
}

} // namespace
