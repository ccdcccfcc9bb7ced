// "--help" and "--version" of the real program: printed, and nothing else happens.
#include "core/CommandLineInfo.h"
#include "core/Constants.h"
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CommandLine, HelpAndVersionOnlyForThemselves) {
    const std::string program = "/x/quillet3";
    // The expected version text ends with a newline, so the output must match it exactly.
    const std::string version = std::string("quillet3 ") + kAppVersion + "\n";
    EXPECT_EQ(CommandLineInfo({program, "--version"}), version);
    EXPECT_EQ(CommandLineInfo({program, "-v"}), version);
    // ASSERT first, because the next line dereferences the optional result.
    ASSERT_TRUE(CommandLineInfo({program, "--help"}));
    EXPECT_NE(CommandLineInfo({program, "--help"})->find("--version"), std::string::npos);
    // The short forms print the same as the long ones.
    EXPECT_EQ(CommandLineInfo({program, "-h"}), CommandLineInfo({program, "--help"}));
    // The launcher's own command lines, and anything else, run as before.
    for (const std::vector<std::string>& other : {std::vector<std::string>{program},
                                                  {program, "/Orvn"},
                                                  {program, "/uninst"},
                                                  {program, "/newgm", "/5", "/0"},
                                                  {program, "--version", "/Orvn"},
                                                  {program, "--VERSION"},
                                                  {program, "help"}})
        EXPECT_EQ(CommandLineInfo(other), std::nullopt) << other.size();
}

TEST(CommandLine, TheProgramPrintsAndExitsWithoutDisplayNetworkOrFiles) {
    // Without DISPLAY any attempt to open a window fails, and XDG_RUNTIME_DIR points into the
    // temporary home so runtime files would show up in the final scan.
    TempHome home;
    ::unsetenv("DISPLAY");
    ::setenv("XDG_RUNTIME_DIR", (home.Root() + "/tmp").c_str(), 1);
    const std::string program = std::string(ORVANE_BUILD_DIR) + "/quillet3";
    for (const char* arg : {"--version", "--help"}) {
        // arg + 2 skips the leading "--", giving out-version and out-help.
        const std::string out = home.Root() + "/out-" + std::string(arg + 2);
        ChildProcess run({program, arg}, {}, out);
        // A zero exit within 20 seconds shows the program finished on its own.
        ASSERT_EQ(run.Wait(std::chrono::seconds(20)), 0) << arg;
        const std::string text = TempHome::ReadFile(out);
        // rfind with position 0 is a starts-with test; arg[2] is 'v' only for --version.
        EXPECT_EQ(text.rfind(arg[2] == 'v' ? "quillet3 " : "Usage: quillet3", 0), 0u) << text;
        // The output file is removed so that the scan below expects only directories.
        std::filesystem::remove(out);
    }
    // Nothing was written anywhere in the home.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Root()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

} // namespace
