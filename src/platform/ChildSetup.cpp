#include "platform/ChildSetup.h"

#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void PrepareChildProcess() {
    ::setsid();
    ::setpriority(PRIO_PROCESS, 0, 19);
    // Nor does anything in it climb back. A process of root may raise a thread's
    // priority, and the web engine does so for a few of its own (its compositor,
    // a page's main thread): those then take the processor from the threads left
    // at 19, the ones that draw the page and hand it the player's input. Without
    // the capability every thread of the process and of its engine's helpers stays
    // at 19, as it does for any other user. (A user who is not root has nothing
    // to drop: the call fails and changes nothing.)
    ::prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Marked rather than closed: the starter's own pipe must stay open until exec.
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        const long max = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

} // namespace platform
