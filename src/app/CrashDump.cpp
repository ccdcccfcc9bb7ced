#include "app/CrashDump.h"

#include "app/ProcessLog.h"
#include "platform/CrashSignals.h"
#include "platform/Minidump.h"
#include "platform/StartProcess.h"

#include <atomic>
#include <cstring>

namespace {
// Noted before any crash: the handler can neither allocate nor ask the system
// for the path safely.
char g_dumpPath[4096];
std::atomic<bool> g_bDumpWritten{false};
} // namespace

std::string DumpPathFor(const std::string& program) {
    const auto slash = program.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = program.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart) return program + ".dmp";
    return program.substr(0, dot) + ".dmp";
}

void InstallCrashFilter() {
    const std::string program = platform::ProgramPath();
    const std::string path = program.empty() ? std::string() : DumpPathFor(program);
    if (path.size() < sizeof g_dumpPath) std::memcpy(g_dumpPath, path.c_str(), path.size() + 1);
    platform::InstallCrashHandler(&CrashFilter);
}

int CrashFilter(const platform::CrashContext* context) {
    if (g_bDumpWritten.load()) return kCrashExecuteHandler;
    if (g_dumpPath[0] == '\0') {
        NoteCrashInLog(context ? context->signal : 0, nullptr);
        return kCrashContinueSearch;
    }
    const int file = platform::CreateDumpFile(g_dumpPath);
    WriteCrashDump(file, context);
    platform::CloseDumpFile(file);
    g_bDumpWritten.store(true);
    // The log says which dump belongs to which process and what it did before.
    NoteCrashInLog(context ? context->signal : 0, g_dumpPath);
    return kCrashContinueSearch;
}

void WriteCrashDump(int file, const platform::CrashContext* context) {
    using D = platform::MinidumpDetail;
    for (D detail : {D::Full, D::Reduced, D::Minimal}) {
        bool ok = context ? platform::WriteMinidump(file, *context, detail)
                          : platform::WriteMinidumpOfCaller(file, detail);
        if (ok) return;
    }
}
