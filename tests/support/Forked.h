#pragma once
// Runs a piece of a test in a forked child: with a time limit, so that a call
// that hangs fails the test instead of stopping the run, and optionally as an
// unprivileged user, so that permission bits hold even when the tests run as root.
#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

struct Forked {
    static constexpr uid_t kNobody = 65534;

    // The child's exit code, or -1 when it was killed (the time limit) or could
    // not become the other user.
    static int Run(const std::function<int()>& body, bool asNobody = false, unsigned timeoutSeconds = 10) {
        pid_t pid = ::fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            ::alarm(timeoutSeconds);
            if (asNobody && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                 ::setresuid(kNobody, kNobody, kNobody) != 0))
                ::_exit(255);
            ::_exit(body());
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
    }

    // A pid that no process has any more.
    static pid_t DeadPid() {
        pid_t pid = ::fork();
        if (pid == 0) ::_exit(0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return pid;
    }
};
