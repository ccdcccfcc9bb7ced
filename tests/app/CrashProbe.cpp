// A program that crashes as the crash tests ask, with the launcher's crash filter
// installed: crash-probe <how>. It prints the kernel id of the thread that is to
// crash, then crashes there.
//   null-on-thread      writes through a null pointer on a second thread
//   overflow-on-thread  overflows a second thread's stack
//   null-on-two-threads two threads write through a null pointer at the same moment
//                       (each prints its id first)
//   abort               calls abort() (as an uncaught exception does)
//   filter-twice        calls the filter twice without a crash, renaming the
//                       first dump to <dump>.first; prints both results
#include "app/CrashDump.h"
#include "platform/StartProcess.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

void PrintThread() {
    std::printf("tid %ld\n", static_cast<long>(::syscall(SYS_gettid)));
    std::fflush(stdout);
}

// Overflows the stack on purpose: the recursion never ends.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int Recurse(volatile char* previous, int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (previous) frame[1] = previous[0];
    return Recurse(frame, depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    InstallCrashFilter();
    const char* how = argv[1];
    if (std::strcmp(how, "null-on-thread") == 0) {
        std::thread([] {
            PrintThread();
            volatile int* p = nullptr;
            *p = 1;
        }).join();
    } else if (std::strcmp(how, "null-on-two-threads") == 0) {
        std::atomic<int> ready{0};
        auto fault = [&ready] {
            PrintThread();
            ++ready;
            while (ready.load() < 2) {
            }
            volatile int* p = nullptr;
            *p = 1;
        };
        std::thread a(fault), b(fault);
        a.join();
        b.join();
    } else if (std::strcmp(how, "overflow-on-thread") == 0) {
        std::thread([] {
            PrintThread();
            Recurse(nullptr, 0);
        }).join();
    } else if (std::strcmp(how, "abort") == 0) {
        PrintThread();
        std::abort();
    } else if (std::strcmp(how, "filter-twice") == 0) {
        const std::string dump = DumpPathFor(platform::ProgramPath());
        int first = CrashFilter(nullptr);
        std::rename(dump.c_str(), (dump + ".first").c_str());
        int second = CrashFilter(nullptr);
        std::printf("%d %d\n", first, second);
        return 0;
    }
    return 3;
}
