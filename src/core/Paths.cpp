/*
 * Builds the launcher's fixed paths from the local application-data folder, and names files beside
 * a program file by cutting that file's path at its last slash.
 */
#include "core/Paths.h"

#include "platform/ShellFolders.h"
#include "platform/StartProcess.h"

std::string InstallFolder() {
    return platform::ShellFolders::LocalAppData() + "/6182/GameLogin";
}

std::string StatisticPath() {
    return InstallFolder() + "/Statistic.ini";
}

platform::Result<std::string> MakeModulePath(std::string_view name) {
    return MakeModulePath(platform::ProgramPath(), name);
}

platform::Result<std::string> MakeModulePath(const std::string& program, std::string_view name) {
    auto slash = program.find_last_of('/');
    // The slash is kept by substr(0, slash + 1), so "/opt/app/prog" with "x.ini" gives
    // "/opt/app/x.ini".
    if (slash == std::string::npos) return platform::Fail("the program path has no folder: \"" + program + "\"");
    return program.substr(0, slash + 1) + std::string(name);
}
