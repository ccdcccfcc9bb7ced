#pragma once
// Minidumps in the standard format (as debuggers read them: lldb -c) of this
// process, written from a crash signal handler: header, system information, the
// crashing thread with its registers and stack memory, the module list and the
// memory map from /proc/self/maps, and the exception stream. Every function here
// is async-signal-safe and allocates no memory.
#include "platform/CrashSignals.h"

namespace platform {

// How much a dump holds, from most to least.
enum class MinidumpDetail {
    Full,    // stack up to 256 KiB, code around the crash, modules, memory map
    Reduced, // stack up to 32 KiB, modules, no memory map
    Minimal, // the thread's registers, up to 4 KiB of stack and the exception
};

// Writes the dump to fd from its start (the file is truncated first).
bool WriteMinidump(int fd, const CrashContext& context, MinidumpDetail detail);
// A dump of the calling thread as it is now, with SIGTRAP as its exception.
bool WriteMinidumpOfCaller(int fd, MinidumpDetail detail);

// The dump file: created anew, writable by its owner only; -1 on failure.
int CreateDumpFile(const char* path);
void CloseDumpFile(int fd);

} // namespace platform
