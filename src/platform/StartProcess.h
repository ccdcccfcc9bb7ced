#pragma once
// Starting programs: detached, at the lowest priority, inheriting no descriptors.
#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line the way the Windows C runtime does: blanks separate
// arguments, "..." groups, 2n backslashes before a quote give n backslashes and a
// quote, 2n+1 give n backslashes and a literal quote, other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view arg);

// Starts argv[0] with the arguments; the child runs in a session of its own at
// nice 19 and is reaped in the background. An error when it could not be started.
Result<> StartProcess(const std::vector<std::string>& argv);
Result<> StartProcess(std::string_view commandLine);

// A started child that the caller keeps: whether it still runs, and ending it.
class ChildHandle {
public:
    virtual ~ChildHandle() = default;
    virtual int Pid() const = 0;
    virtual bool Running() const = 0;
    // Ends the child at once (SIGKILL), unless it has ended already.
    virtual void Terminate() = 0;
};
// As StartProcess, keeping a handle (never null).
Result<std::shared_ptr<ChildHandle>> StartChild(const std::vector<std::string>& argv);

// The running program file's full path, as it was when the process started
// (renaming the running file does not change it).
std::string ProgramPath();

} // namespace platform
