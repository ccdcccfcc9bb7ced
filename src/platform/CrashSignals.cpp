#include "platform/CrashSignals.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t kAltStackSize = 256 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<int> g_handlingThread{0};

int ThreadId() {
    return static_cast<int>(::syscall(SYS_gettid));
}

// An alternate signal stack for the thread that creates it, unless the thread has
// one already; given back when the object ends with its thread.
class AltStack {
public:
    AltStack() {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        void* mem =
            ::mmap(nullptr, kAltStackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mem == MAP_FAILED) return;
        ::mprotect(mem, page, PROT_NONE); // a guard below the stack
        stack_t ss{};
        ss.ss_sp = static_cast<char*>(mem) + page;
        ss.ss_size = kAltStackSize;
        if (::sigaltstack(&ss, nullptr) != 0) {
            ::munmap(mem, kAltStackSize + page);
            return;
        }
        m_mem = mem;
        m_size = kAltStackSize + page;
    }
    ~AltStack() {
        if (!m_mem) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_mem, m_size);
    }
    AltStack(const AltStack&) = delete;
    AltStack& operator=(const AltStack&) = delete;
    void Keep() { m_mem = nullptr; } // for the main thread, which never gives it back

private:
    void* m_mem = nullptr;
    std::size_t m_size = 0;
};

void OnCrashSignal(int sig, siginfo_t* info, void* uc) {
    const int self = ThreadId();
    // One crash at a time: wait while another thread's callback runs (the process
    // normally ends with it); a crash inside this thread's own callback goes
    // straight on to the default action.
    bool mine = false;
    for (int i = 0; i < 1000 && !mine; ++i) {
        int expected = 0;
        if (g_handlingThread.compare_exchange_strong(expected, self)) {
            mine = true;
            break;
        }
        if (expected == self) break;
        timespec ts{0, 10 * 1000 * 1000};
        ::nanosleep(&ts, nullptr);
    }
    if (mine) {
        if (CrashCallback cb = g_callback.load()) {
            CrashContext ctx;
            ctx.signal = sig;
            ctx.code = info ? info->si_code : 0;
            ctx.address = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
            ctx.threadId = self;
            ctx.machine = uc;
            cb(&ctx);
        }
        g_handlingThread.store(0);
    }
    // The default action, as if there had been no handler: the signal is blocked
    // while this handler runs, so it arrives again as soon as the handler returns.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), self, sig);
}

struct ThreadStart {
    void* (*fn)(void*);
    void* arg;
};

void* StartWithAltStack(void* p) {
    ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    AltStack alt;
    return start.fn(start.arg);
}

} // namespace

void InstallCrashHandler(CrashCallback callback) {
    g_callback.store(callback);
    AltStack main;
    main.Keep();
    struct sigaction sa {};
    sa.sa_sigaction = OnCrashSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        sigaddset(&sa.sa_mask, s);
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

} // namespace platform

// Every thread of the process is created here first (this definition comes before
// the C library's in the symbol search), so each one gets its alternate signal
// stack before it runs any code of its own.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*fn)(void*),
                              void* arg) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!real) return EAGAIN;
    auto* start = new (std::nothrow) platform::ThreadStart{fn, arg};
    if (!start) return real(thread, attr, fn, arg);
    int rc = real(thread, attr, platform::StartWithAltStack, start);
    if (rc != 0) delete start;
    return rc;
}
