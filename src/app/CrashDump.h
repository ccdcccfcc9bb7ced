#pragma once
// The crash filter: a minidump beside the program file when the process crashes.
#include <string>

namespace platform {
struct CrashContext;
}

// What the filter tells the crash handling that follows it.
inline constexpr int kCrashContinueSearch = 0; // the system's crash handling proceeds
inline constexpr int kCrashExecuteHandler = 1; // the process ends without another dump

// Notes the dump file's path (from the program path as it is now) and installs
// the filter for every thread.
void InstallCrashFilter();
// The first crash of the process writes the dump and gives kCrashContinueSearch;
// any later one writes nothing and gives kCrashExecuteHandler. Without a noted
// path nothing is written. Async-signal-safe.
int CrashFilter(const platform::CrashContext* context);
// Writes the dump of context (null: of the calling thread now) to the open file,
// with less detail after a failed attempt. Failures are quiet.
void WriteCrashDump(int file, const platform::CrashContext* context);
// The program path with its file name's extension replaced by ".dmp", or ".dmp"
// appended to a name without one.
std::string DumpPathFor(const std::string& program);
