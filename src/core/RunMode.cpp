#include "core/RunMode.h"

#include "core/Paths.h"
#include "platform/StartProcess.h"
#include "platform/TextUtil.h"

#include <filesystem>
#include <system_error>

std::uintptr_t g_hParentWnd = 0;
int g_nParentTabs = 0;

namespace {
std::vector<std::string> g_args;

// A value after a switch is copied into a buffer of bufferChars characters and
// read from its second character on: the starting side writes "/" and the number.
std::int32_t ReadSwitchValue(const std::vector<std::string>& args, std::size_t i, std::size_t bufferChars) {
    if (i >= args.size()) return 0;
    std::string copy = platform::TruncateCodePoints(args[i], bufferChars - 1);
    std::string afterFirst = copy.substr(platform::TruncateCodePoints(copy, 1).size());
    return platform::WcstolBase10(afterFirst);
}
// The path with its symbolic links resolved as far as it exists, without "."
// or ".." parts, duplicate or trailing slashes: one form for every spelling.
std::string ResolvedPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec) p = std::filesystem::path(path).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}
} // namespace

RunMode ClassifyRun(const std::vector<std::string>& args, const std::string& programPath,
                    const std::string& installFolder) {
    g_hParentWnd = 0;
    g_nParentTabs = 0;
    if (args.size() > 1) {
        const std::string& first = args[1];
        static const struct {
            const char* name;
            RunMode mode;
        } switches[] = {{"/web6182D", RunMode::WebPortal},  {"/Orvn", RunMode::Shortcut},
                        {"/uninst", RunMode::Uninstall},    {"/update", RunMode::UpdateRestart},
                        {"/newgm", RunMode::NewGameWindow}, {"/gmhall", RunMode::GameHall}};
        for (const auto& s : switches) {
            if (!platform::EqualsNoCase(first, s.name)) continue;
            if (s.mode == RunMode::NewGameWindow) {
                g_hParentWnd =
                    static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ReadSwitchValue(args, 2, 16)));
                g_nParentTabs = ReadSwitchValue(args, 3, 8);
            } else if (s.mode == RunMode::GameHall) {
                g_hParentWnd =
                    static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ReadSwitchValue(args, 2, 16)));
            }
            return s.mode;
        }
    }
    std::string program = platform::ToUpperUnicode(ResolvedPath(programPath));
    std::string folder = platform::ToUpperUnicode(ResolvedPath(installFolder));
    return program.find(folder) != std::string::npos ? RunMode::Installed : RunMode::FirstRun;
}

RunMode ClassifyRun() {
    return ClassifyRun(g_args, platform::ProgramPath(), InstallFolder());
}

void SetProcessArguments(int argc, char** argv) {
    g_args.assign(argv, argv + argc);
}
