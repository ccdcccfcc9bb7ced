// The log file as the real program writes it: every process's first line with its
// role, the categories the user turns on, a crash naming its dump. (The
// e2e StartupTest has a whole run's lines and a log folder that cannot be made.)
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

template <class F> bool WaitUntil(F done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program outside the build folder, so that a crash's dump lands here.
        fs::create_directories(home.Root() + "/bin");
        fs::copy_file(std::string(ORVANE_BUILD_DIR) + "/quillet3", program);
        // No network: every start stops at its first message box, which nobody answers.
        TempHome::WriteFile(config, "[Portal]\nProbeSite=http://127.0.0.1:1/\n");
    }
    std::unique_ptr<ChildProcess> Run(const std::vector<std::string>& args,
                                      std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                  {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                                  {"QUILLET3_CONFIG", config},
                                                  {"XDG_RUNTIME_DIR", home.Root() + "/tmp"},
                                                  {"QT_LOGGING_RULES", ""}};
        for (auto& [k, v] : extra)
            env[k] = v;
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(argv, env, home.Root() + "/out");
    }
    // The log's lines of one process.
    std::vector<std::string> LinesOf(pid_t pid) const {
        std::vector<std::string> out;
        std::istringstream in(TempHome::ReadFile(log));
        const std::string mark = " " + std::to_string(pid) + " [";
        for (std::string l; std::getline(in, l);)
            if (l.find(mark) == 29) out.push_back(l);
        return out;
    }

    TempHome home;
    const std::string program = home.Root() + "/bin/quillet3";
    const std::string config = home.Root() + "/Portal.ini";
    const std::string log = home.Root() + "/state/6182/GameLogin/quillet3.log";
};

TEST_F(LogTest, EveryProcessNamesItsRoleFromItsFirstLine) {
    const struct {
        std::vector<std::string> args;
        const char* role;
    } cases[] = {
        {{}, "install"},
        {{"/web6182D"}, "portal"},
        {{"/Orvn"}, "main"},
        {{"/uninst"}, "uninstall"},
        {{"/update"}, "update"},
        {{"/newgm", "/12345", "/1"}, "tab 2"},
        {{"/gmhall", "/12345"}, "game hall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        auto process = Run(c.args);
        std::string expected = "] orvane.app info: started 3.0.0.1: " + program;
        for (const auto& a : c.args)
            expected += " " + a;
        ASSERT_TRUE(WaitUntil([&] { return !LinesOf(process->Pid()).empty(); }, 30s));
        const std::string first = LinesOf(process->Pid()).front();
        EXPECT_EQ(first.substr(first.find(" [") + 2), c.role + expected) << first;
        // Only warnings and above follow: debug lines stay out unless turned on.
        for (const auto& l : LinesOf(process->Pid()))
            EXPECT_EQ(l.find(" debug: "), std::string::npos) << l;
    }
    // The rules of QT_LOGGING_RULES let more into the log.
    auto verbose = Run({"/Orvn"}, {{"QT_LOGGING_RULES", "orvane.app.debug=true"}});
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const auto& l : LinesOf(verbose->Pid()))
                if (l.find(" [main] orvane.app debug: start") != std::string::npos) return true;
            return false;
        },
        30s));
}

TEST_F(LogTest, ACrashNamesItsDump) {
    auto waiting = Run({"/uninst"});
    ASSERT_TRUE(WaitUntil([&] { return !LinesOf(waiting->Pid()).empty(); }, 30s));
    ::kill(waiting->Pid(), SIGSEGV);
    ASSERT_EQ(waiting->Wait(30s), 128 + SIGSEGV);
    const auto lines = LinesOf(waiting->Pid());
    ASSERT_FALSE(lines.empty());
    const std::string last = lines.back();
    EXPECT_NE(last.find(" [uninstall] orvane.app fatal: crashed with signal 11; dump: " + home.Root() +
                        "/bin/quillet3.dmp"),
              std::string::npos)
        << last;
    EXPECT_TRUE(fs::exists(home.Root() + "/bin/quillet3.dmp"));

}

} // namespace
