// The self-removal script, run by sh for real against a running program file
// whose path holds quotes, "$" and back quotes.
#include "app/SelfDelete.h"
#include "app/PathTools.h"
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(ShellQuote, ShGivesEveryTextBackUnchanged) {
    for (std::string text : {"plain", "it's", "$(touch x) `id` $HOME", "\"q\" \\ *", "new\nline", "'", ""}) {
        std::string quoted = ShellQuote(text);
        EXPECT_EQ(Capture("printf %s " + quoted), text) << quoted;
    }
}

class SelfDeleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        marker = "pwned-" + std::to_string(::getpid());
        folder = home.Root() + "/it's $(touch " + marker + ") `touch " + marker + "` \"x\" $HOME";
        fs::create_directories(folder);
        program = folder + "/quillet3";
        fs::copy_file("/bin/sleep", program);
        script = home.Root() + "/tmp/DelSelf test.sh";
    }
    // Runs the program for a while and the script beside it, both behind the
    // command prefix as (which may switch the user); the script's exit status
    // once it ends.
    std::optional<int> RunScript(bool alone, const std::vector<std::string>& as = {}) {
        auto behind = [&](std::vector<std::string> argv) {
            argv.insert(argv.begin(), as.begin(), as.end());
            return argv;
        };
        ChildProcess running(behind({program, "2"}));
        std::this_thread::sleep_for(200ms);
        AppendTextFile(script, SelfDeleteScript(program, folder, script, alone));
        ChildProcess sh(behind({"sh", script}));
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(fs::exists(program)) << "deleted while a process ran it";
        EXPECT_EQ(running.Wait(5s), 0);
        return sh.Wait(5s);
    }
    void TearDown() override {
        EXPECT_FALSE(fs::exists(home.Root() + "/" + marker));
        EXPECT_FALSE(fs::exists("/" + marker));
        EXPECT_FALSE(fs::exists(script));
    }

    TempHome home;
    std::string marker, folder, program, script;
};

TEST_F(SelfDeleteTest, OtherFilesInTheFolderStay) {
    TempHome::WriteFile(folder + "/Statistic.ini", "[Orvn]\r\nUnInst=1\r\n");
    EXPECT_EQ(RunScript(false), 0);
    EXPECT_FALSE(fs::exists(program));
    EXPECT_EQ(TempHome::ReadFile(folder + "/Statistic.ini"), "[Orvn]\r\nUnInst=1\r\n");
}

TEST_F(SelfDeleteTest, ProgramAloneTakesItsFolderWithIt) {
    TempHome::WriteFile(folder + "/.hidden", "left by the program");
    EXPECT_EQ(RunScript(true), 0);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(home.Root())); // and nothing above it
}

// A program file without write permission cannot be probed by writing to it:
// the script must still see that a process runs it. Root may write to any file,
// so as root the processes run as "nobody", as a user's launcher would run.
TEST_F(SelfDeleteTest, ReadOnlyProgramStaysWhileItRuns) {
    fs::permissions(program, fs::perms(0555));
    std::vector<std::string> as;
    if (::geteuid() == 0) {
        const uid_t nobody = 65534;
        fs::permissions(home.Root(), fs::perms::others_exec, fs::perm_options::add);
        for (const std::string& path : {folder, program, home.Root() + "/tmp"})
            ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0) << path;
        TempHome::WriteFile(script, "");
        ASSERT_EQ(::chown(script.c_str(), nobody, nobody), 0);
        as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    EXPECT_EQ(RunScript(false, as), 0);
    EXPECT_FALSE(fs::exists(program));
}

TEST(SelfDeleteScriptText, RootFolderIsNeverEmptied) {
    std::string s = SelfDeleteScript("/quillet3", "", "/tmp/DelSelf.sh", true);
    EXPECT_EQ(s.find("rmdir"), std::string::npos);
    EXPECT_EQ(s.find("/*"), std::string::npos);
}

TEST(CountFiles, FilesBelowTheFolderNotTheFoldersThemselves) {
    TempHome home;
    const std::string root = home.Root() + "/count";
    fs::create_directories(root + "/sub/deeper");
    fs::create_directories(root + "/empty");
    for (auto f : {"/a", "/sub/b", "/sub/deeper/c"})
        TempHome::WriteFile(root + f, "x");
    EXPECT_EQ(CountFiles(root), 3);
    EXPECT_EQ(CountFiles(root + "/empty"), 0);
    EXPECT_EQ(CountFiles(root + "/missing"), 1);
    EXPECT_EQ(CountFiles(""), 0);
}

} // namespace
