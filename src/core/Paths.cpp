#include "core/Paths.h"

#include "platform/ShellFolders.h"
#include "platform/StartProcess.h"

std::string InstallFolder() {
    return platform::ShellFolders::LocalAppData() + "/6182/GameLogin";
}

std::string StatisticPath() {
    return InstallFolder() + "/Statistic.ini";
}

bool MakeModulePath(std::string_view name, std::string& out) {
    return MakeModulePath(platform::ProgramPath(), name, out);
}

bool MakeModulePath(const std::string& program, std::string_view name, std::string& out) {
    auto slash = program.find_last_of('/');
    if (slash == std::string::npos) {
        out.clear();
        return false;
    }
    out = program.substr(0, slash + 1) + std::string(name);
    return true;
}
