/*
 * Checks how ClassifyRun turns a command line, the running program's path and the install folder
 * into a RunStart, made of a mode and two numbers. A recognised switch in the second argument
 * decides the mode. For /gmhall and /newgm, the arguments after it give the numbers. Without a
 * switch, the program's location decides between Installed and FirstRun. ShowsWebPages is then
 * checked on classified results, and MakeModulePath on building a path beside the program.
 */
#include "core/RunMode.h"
#include "core/Paths.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Programs under kFolder, at any depth and in any letter case, classify as Installed when no
// switch applies; kDownload lies outside it and gives FirstRun.
const std::string kFolder = "/home/u/.local/share/6182/GameLogin";
const std::string kDownload = "/home/u/Downloads/quillet3";

struct Case {
    std::vector<std::string> args;
    std::string program;
    RunStart start;
};

TEST(ClassifyRun, SwitchesValuesAndLocation) {
    // Worked truncation: "/12345678901234567" cut to 15 characters is "/12345678901234", and with
    // its first character skipped the 14 digits exceed int and read as 2147483647; "/123456789"
    // cut to 7 is "/123456", read as 123456. Switches match whole and without regard to case, so
    // "/ORVN" is Shortcut but "/Orvn2" is none.
    const Case cases[] = {
        {{"q", "/web6182D"}, kDownload, {RunMode::WebPortal, 0, 0}},
        {{"q", "/ORVN"}, kDownload, {RunMode::Shortcut, 0, 0}},
        {{"q", "/Uninst"}, kDownload, {RunMode::Uninstall, 0, 0}},
        {{"q", "/update", "ignored"}, kDownload, {RunMode::UpdateRestart, 0, 0}},
        {{"q", "/gmhall", "/77"}, kDownload, {RunMode::GameHall, 77, 0}},
        // The first character of each value is skipped, whatever it is.
        {{"q", "/newgm", "/1234", "/2"}, kDownload, {RunMode::NewGameWindow, 1234, 2}},
        {{"q", "/newgm", "x99", "y1"}, kDownload, {RunMode::NewGameWindow, 99, 1}},
        {{"q", "/newgm", "1234", "2"}, kDownload, {RunMode::NewGameWindow, 234, 0}},
        // Values are cut to their buffers (15 and 7 characters) before reading.
        {{"q", "/newgm", "/12345678901234567", "/123456789"},
         kDownload,
         {RunMode::NewGameWindow, 2147483647, 123456}},
        {{"q", "/newgm"}, kDownload, {RunMode::NewGameWindow, 0, 0}},
        // Not a switch: the location decides.
        {{"q", "/Orvn2"}, kDownload, {RunMode::FirstRun, 0, 0}},
        {{"q", "/Orvn2"}, kFolder + "/quillet3", {RunMode::Installed, 0, 0}},
        {{"q"}, kFolder + "/quillet3", {RunMode::Installed, 0, 0}},
        {{"q"}, "/HOME/U/.LOCAL/SHARE/6182/gamelogin/quillet3", {RunMode::Installed, 0, 0}},
        {{"q"}, kFolder + "/sub/quillet3", {RunMode::Installed, 0, 0}},
        {{"q"}, kDownload, {RunMode::FirstRun, 0, 0}},
        // A single argument is never a switch.
        {{"/Orvn"}, kDownload, {RunMode::FirstRun, 0, 0}},
    };
    for (const auto& c : cases) {
        // Labels each failure with the switch and program, or with the program alone for a
        // one-argument command line.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " from " + c.program : c.program);
        const RunStart start = ClassifyRun(c.args, c.program, kFolder);
        EXPECT_EQ(start.mode, c.start.mode);
        EXPECT_EQ(start.hParentWnd, c.start.hParentWnd);
        EXPECT_EQ(start.nParentTabs, c.start.nParentTabs);
    }
}
// The installed copy (its path resolved, as /proc/self/exe gives it) is found
// however $XDG_DATA_HOME spells the way to the install folder.
TEST(ClassifyRun, InstallFolderComparedResolved) {
    TempHome home;
    std::filesystem::create_directories(home.InstallFolder());
    // The link points at data, so an XDG_DATA_HOME spelled through it must still reach the same
    // install folder.
    std::filesystem::create_symlink(home.Root() + "/data", home.Root() + "/link");
    // The program path is canonical, so only a resolved install folder can match it.
    const std::string program = std::filesystem::canonical(home.InstallFolder()).string() + "/quillet3";
    struct Case {
        std::string dataHome;
        RunMode mode;
    };
    const Case cases[] = {
        {home.Root() + "/data", RunMode::Installed},           {home.Root() + "/data/", RunMode::Installed},
        {home.Root() + "//data", RunMode::Installed},          {home.Root() + "/data//", RunMode::Installed},
        {home.Root() + "/./home/../data", RunMode::Installed}, {home.Root() + "/link", RunMode::Installed},
        {home.Root() + "/link/", RunMode::Installed},          {home.Root() + "/home", RunMode::FirstRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataHome);
        TempHome::Set("XDG_DATA_HOME", c.dataHome);
        // InstallFolder() is read again after each change of XDG_DATA_HOME; a program under the
        // home's Downloads stays FirstRun however the folder is spelled.
        EXPECT_EQ(ClassifyRun({"q"}, program, InstallFolder()), RunStart{c.mode});
        EXPECT_EQ(ClassifyRun({"q"}, home.Root() + "/home/Downloads/quillet3", InstallFolder()),
                  RunStart{RunMode::FirstRun});
    }
}
} // namespace

// Only the login page's and the game hall's processes draw pages (and so load the
// web engine); the command line alone tells them.
TEST(ShowsWebPages, OnlyTheGameWindowSwitches) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"q", "/newgm", "/1", "/0"}, true}, {{"q", "/GMHALL", "/1"}, true}, {{"q", "/web6182D"}, false},
        {{"q", "/update"}, false},           {{"q"}, false},                 {{"/newgm"}, false},
        {{"q", "/newgm2"}, false},
    };
    for (const auto& [args, shows] : cases)
        EXPECT_EQ(ShowsWebPages(ClassifyRun(args, "/opt/6182/GameLogin/quillet3", "/opt/6182/GameLogin")), shows)
            << (args.size() > 1 ? args[1] : args[0]);
}

// A program path with no slash yields an error whose text quotes that path, while "/quillet3"
// keeps the root as its folder.
TEST(MakeModulePath, BesideTheProgramOrWhyNot) {
    EXPECT_EQ(MakeModulePath("/opt/q/quillet3", "NewOrvn.exe"), "/opt/q/NewOrvn.exe");
    EXPECT_EQ(MakeModulePath("/quillet3", "Statistic.ini"), "/Statistic.ini");
    const auto none = MakeModulePath("quillet3", "Statistic.ini");
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().what.find("\"quillet3\""), std::string::npos) << none.error().what;
}
