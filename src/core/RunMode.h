#pragma once
// The eight run modes and the classification of a start.
#include <cstdint>
#include <string>
#include <vector>

enum class RunMode : int {
    FirstRun = 0,      // no switch, program file outside the install folder
    WebPortal = 1,     // "/web6182D"
    Shortcut = 2,      // "/Orvn"
    Installed = 3,     // no switch, program file inside the install folder
    Uninstall = 4,     // "/uninst"
    UpdateRestart = 5, // "/update"
    NewGameWindow = 6, // "/newgm" /<main window> /<tab count>
    GameHall = 7,      // "/gmhall" /<window>
};

// A start as its command line and its program file classify it.
struct RunStart {
    RunMode mode = RunMode::FirstRun;
    // The main window that the login page and the game window of this process
    // report to ("/newgm" and "/gmhall"), and its tab count ("/newgm"); 0 otherwise.
    std::uintptr_t hParentWnd = 0;
    int nParentTabs = 0;

    bool operator==(const RunStart&) const = default;
};

// The classification itself: args[0] is the program, the rest its arguments.
// Without a switch, the program lies in the install folder when its path, upper
// case, contains the folder's; both are compared resolved (symbolic links of what
// exists followed) and normalised (no duplicate or trailing slashes).
RunStart ClassifyRun(const std::vector<std::string>& args, const std::string& programPath,
                     const std::string& installFolder);

// Whether a start shows web pages (login page, game window, game hall): its
// switch alone tells, before anything else is known.
bool ShowsWebPages(const RunStart& start);
