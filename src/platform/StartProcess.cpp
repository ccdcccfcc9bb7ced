/*
 * Turns Windows-style command lines into argument vectors and back, and starts programs with
 * posix_spawn. Spawn builds the argument array, spawns from a short-lived thread at nice 19, and
 * returns a Child whose exit a detached thread waits for. StartProcess discards that handle and
 * StartChild returns it. ProgramPath reads the executable's link once, during static
 * initialisation.
 */
#include "platform/StartProcess.h"

#include <cerrno>
#include <climits>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i >= s.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < s.size()) {
            char c = s[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                std::size_t n = 0;
                while (i < s.size() && s[i] == '\\')
                    ++n, ++i;
                if (i < s.size() && s[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, "" gives a literal quote (as the C runtime does).
                if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        // An argument is pushed even when it is empty, so a lone pair of quotes gives one empty
        // argument.
        out.push_back(std::move(arg));
    }
    return out;
}

std::string QuoteArgument(std::string_view arg) {
    // An argument with no blank or quote stays unquoted; an empty one becomes a pair of quotes so
    // that it is not lost.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

namespace {

class Child : public ChildHandle {
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    int Pid() const override { return m_pid; }
    bool Running() const override {
        std::lock_guard<std::mutex> l(m_mutex);
        return !m_exited;
    }
    void Terminate() override {
        // The child stays a zombie until Reaped() ran, so the pid cannot name another
        // process while the flag says it runs.
        std::lock_guard<std::mutex> l(m_mutex);
        if (!m_exited) ::kill(m_pid, SIGKILL);
    }
    void Reaped() {
        std::lock_guard<std::mutex> l(m_mutex);
        m_exited = true;
    }

private:
    pid_t m_pid;
    mutable std::mutex m_mutex;
    bool m_exited = false;
};

Result<std::shared_ptr<Child>> Spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return Fail("start: no program given");
    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the spawn; the final null ends the array.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Every descriptor from 3 up is closed in the child, so only stdin, stdout and stderr are
    // inherited.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with no signals blocked and every signal at its default action, whatever
    // this process has set.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The spawn runs on a thread of its own that first drops to the lowest
    // priority: Linux keeps nice values per thread and the child inherits the
    // spawning thread's, so it never runs a moment above nice 19.
    pid_t pid = -1;
    int rc = 0;
    // A name containing a slash is used as a path; a bare name is searched for in PATH.
    bool hasSlash = argv[0].find('/') != std::string::npos;
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
        rc = hasSlash ? posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ)
                      : posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    }).join();
    // The thread has been joined by now, so the attributes it used by reference can be destroyed.
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // rc is the error number that posix_spawn returns; errno is not used.
    if (rc != 0) return FailErrno("start " + argv[0], rc);

    auto child = std::make_shared<Child>(pid);
    // The thread holds its own reference, so Reaped can still run after the caller has dropped the
    // handle.
    std::thread([child, pid] {
        siginfo_t info{};
        // WNOWAIT waits for the exit but leaves the child a zombie, so its pid stays reserved
        // until Reaped has set the flag that Terminate checks; only then does waitpid free it.
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        child->Reaped();
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return child;
}

} // namespace

Result<> StartProcess(const std::vector<std::string>& argv) {
    auto child = Spawn(argv);
    if (!child) return std::unexpected(child.error());
    return {};
}

Result<std::shared_ptr<ChildHandle>> StartChild(const std::vector<std::string>& argv) {
    auto child = Spawn(argv);
    if (!child) return std::unexpected(child.error());
    return std::shared_ptr<ChildHandle>(std::move(*child));
}

Result<> StartProcess(std::string_view commandLine) {
    return StartProcess(SplitCommandLine(commandLine));
}

namespace {
std::string ReadProgramLink() {
    char buf[PATH_MAX];
    // One byte is kept spare and readlink writes no terminating NUL, so the length n marks the
    // end; a failure gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

// The link follows renames of the running file: once an update has moved it
// aside, it names the old file. The path is taken while the process starts,
// before main runs, and kept.
const std::string& NotedProgramPath() {
    static const std::string path = ReadProgramLink();
    return path;
}
// Initialising this namespace-scope flag runs NotedProgramPath during static initialisation, which
// fixes the path before any later rename.
[[maybe_unused]] const bool g_programPathNoted = !NotedProgramPath().empty();
} // namespace

std::string ProgramPath() {
    return NotedProgramPath();
}

} // namespace platform
