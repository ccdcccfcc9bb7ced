#pragma once
// The processes behind a tab session's tabs as the session reaches them: started,
// asked about, ended. The launcher's implementation is TabProcesses; tests hand
// in their own.
#include "mainwnd/TabStartFailure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TabProcessControl {
public:
    using Pid = std::int64_t;
    using EndedHandler = std::function<void(Pid pid, const TabProcessEnd& how)>;

    virtual ~TabProcessControl() = default;

    // Starts argv[0] with the arguments; its pid, or 0 when it could not be started.
    virtual Pid Start(const std::vector<std::string>& argv) = 0;
    virtual bool Running(Pid pid) const = 0;
    // Ends the process at once.
    virtual void Terminate(Pid pid) = 0;
    // Who hears of a process's end, however it ended. It is told from the event
    // loop, never from inside Start or Terminate.
    virtual void OnEnded(EndedHandler handler) = 0;
};
