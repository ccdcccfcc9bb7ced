#pragma once
// Crash signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) caught
// on an alternate signal stack in every thread, so that even a stack overflow
// reaches the handler.
#include <cstdint>

namespace platform {

// What the handler knows of a crash.
struct CrashContext {
    int signal = 0;                // the crash signal
    int code = 0;                  // si_code: how it came about (<= 0: sent by a process)
    std::uintptr_t address = 0;    // si_addr: the faulting address, where there is one
    int threadId = 0;              // the crashing thread (kernel thread id)
    const void* machine = nullptr; // the thread's ucontext_t at the crash
};

// Runs on the crashing thread's alternate stack inside the signal handler: it may
// do only async-signal-safe work. Its result is not used.
using CrashCallback = int (*)(const CrashContext* context);

// Installs the handlers. For each crash the callback runs once, one crash at a
// time (a thread crashing while another's callback runs waits for it, up to ten
// seconds); then the signal's default action ends the process as it would have
// ended without the handler (with a core dump where the system makes one).
void InstallCrashHandler(CrashCallback callback);

} // namespace platform
