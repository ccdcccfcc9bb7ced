#include "core/RunMode.h"

#include "platform/TextUtil.h"

#include <filesystem>
#include <system_error>

namespace {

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

struct Switch {
    const char* name;
    RunMode mode;
};
const Switch kSwitches[] = {{"/web6182D", RunMode::WebPortal},  {"/Orvn", RunMode::Shortcut},
                            {"/uninst", RunMode::Uninstall},    {"/update", RunMode::UpdateRestart},
                            {"/newgm", RunMode::NewGameWindow}, {"/gmhall", RunMode::GameHall}};

const Switch* SwitchOf(const std::vector<std::string>& args) {
    if (args.size() < 2) return nullptr;
    for (const auto& s : kSwitches)
        if (platform::EqualsNoCase(args[1], s.name)) return &s;
    return nullptr;
}
} // namespace

RunStart ClassifyRun(const std::vector<std::string>& args, const std::string& programPath,
                     const std::string& installFolder) {
    if (const Switch* s = SwitchOf(args)) {
        RunStart start{s->mode};
        if (s->mode == RunMode::NewGameWindow || s->mode == RunMode::GameHall)
            start.hParentWnd =
                static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ReadSwitchValue(args, 2, 16)));
        if (s->mode == RunMode::NewGameWindow) start.nParentTabs = ReadSwitchValue(args, 3, 8);
        return start;
    }
    std::string program = platform::ToUpperUnicode(ResolvedPath(programPath));
    std::string folder = platform::ToUpperUnicode(ResolvedPath(installFolder));
    return {program.find(folder) != std::string::npos ? RunMode::Installed : RunMode::FirstRun};
}

bool ShowsWebPages(const RunStart& start) {
    return start.mode == RunMode::NewGameWindow || start.mode == RunMode::GameHall;
}
