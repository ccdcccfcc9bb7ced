#include "app/SelfDelete.h"

#include "app/Log.h"
#include "app/PathTools.h"
#include "app/WebLayerFiles.h"
#include "core/Paths.h"
#include "core/PortalConfig.h"
#include "platform/ShellFolders.h"
#include "platform/StartProcess.h"
#include "platform/TempFile.h"

#include <filesystem>

std::string ShellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string SelfDeleteScript(const std::string& program, const std::string& folder, const std::string& script,
                             bool programAlone, const std::vector<std::string>& companions) {
    std::string s;
    s += "#!/bin/sh\n";
    s += "exec </dev/null >/dev/null 2>&1\n";
    s += "cd /\n";
    s += "program=" + ShellQuote(program) + "\n";
    s += "script=" + ShellQuote(script) + "\n";
    // Wait while some process runs the program file. A process's /proc/<pid>/exe
    // leads to the very file it runs, so "-ef" (same device and inode) finds it
    // whatever the link's text says: no " (deleted)" suffix, folder link or odd
    // character in the path can mislead it, and a process running an older file
    // that once had this name does not hold the present one. The write probe
    // ("text file busy") still catches a process hidden from us in /proc where
    // the file is writable. (With "true", not ":", since a special built-in
    // whose redirection fails ends the whole script.)
    s += "while [ -e \"$program\" ] || [ -L \"$program\" ]; do\n";
    s += "  sleep 1\n";
    s += "  busy=\n";
    s += "  for exe in /proc/[0-9]*/exe; do\n";
    s += "    if [ \"$exe\" -ef \"$program\" ]; then busy=1; break; fi\n";
    s += "  done\n";
    s += "  if [ -n \"$busy\" ]; then continue; fi\n";
    s += "  if [ -w \"$program\" ] && ! { true >>\"$program\"; } 2>/dev/null; then continue; fi\n";
    s += "  rm -f -- \"$program\"\n";
    s += "done\n";
    for (const auto& c : companions)
        s += "rm -f -- " + ShellQuote(c) + "\n";
    // The folder only when it is not the root: "/*" must never be emptied.
    if (programAlone && !folder.empty() && folder.find_first_not_of('/') != std::string::npos) {
        s += "folder=" + ShellQuote(folder) + "\n";
        s += "for f in \"$folder\"/* \"$folder\"/.[!.]* \"$folder\"/..?*; do\n";
        s += "  if [ -f \"$f\" ] || [ -L \"$f\" ]; then rm -f -- \"$f\"; fi\n";
        s += "done\n";
        s += "rmdir -- \"$folder\"\n";
    }
    s += "rm -f -- \"$script\"\n";
    return s;
}

void ScheduleSelfDelete() {
    const std::string script =
        platform::CreateUniqueFile(platform::ShellFolders::TempPath(), "DelSelf", ".sh");
    if (script.empty()) {
        qCWarning(lcApp) << "cannot create the self-removal script";
        return;
    }
    const std::string program = platform::ProgramPath();
    if (program.empty()) return;
    std::string folder = program;
    SplitPath(program, &folder, nullptr);
    // What the installation put beside the program in the install folder.
    std::vector<std::string> companions;
    int beside = 0; // of them in the program's folder
    std::error_code ec;
    const std::string config = folder + "/" + kPortalConfigName;
    if (std::filesystem::equivalent(folder, InstallFolder(), ec) &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(config, ec))) {
        companions.push_back(config);
        ++beside;
    }
    // The copies of the web layer that page processes loaded: beside the program
    // and in the cache folder, gone once no process runs the program.
    for (std::string& copy : WebLayerCopies()) {
        if (std::filesystem::path(copy).parent_path() == std::filesystem::path(program).parent_path())
            ++beside;
        companions.push_back(std::move(copy));
    }
    const bool alone = CountFiles(folder.empty() ? "/" : folder) <= 1 + beside;
    if (auto written = AppendTextFile(script, SelfDeleteScript(program, folder, script, alone, companions));
        !written)
        qCWarning(lcApp) << "cannot write the self-removal script:" << written.error().what.c_str();
    if (auto started = platform::StartProcess(std::vector<std::string>{"/bin/sh", script}); !started)
        qCWarning(lcApp) << "cannot start the self-removal script:" << started.error().what.c_str();
}
