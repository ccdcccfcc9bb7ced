#pragma once
// Tab processes without processes: each start gets the next pid (101, 102, ...)
// and runs until the test ends it.
#include "mainwnd/TabProcessControl.h"

#include <set>
#include <string>
#include <vector>

class FakeTabProcesses final : public TabProcessControl {
public:
    static constexpr Pid kFirstPid = 101;

    std::vector<std::vector<std::string>> started; // argv of each start
    std::set<Pid> running;
    std::vector<Pid> terminated;
    bool refuseStarts = false;

    Pid Start(const std::vector<std::string>& argv) override {
        if (refuseStarts) return 0;
        started.push_back(argv);
        const Pid pid = kFirstPid + static_cast<Pid>(started.size()) - 1;
        running.insert(pid);
        return pid;
    }
    bool Running(Pid pid) const override { return running.count(pid) != 0; }
    // As a kill: only a process that still runs is ended.
    void Terminate(Pid pid) override {
        if (Running(pid)) terminated.push_back(pid);
    }
    void OnEnded(EndedHandler handler) override { m_onEnded = std::move(handler); }

    // The process ends, as the event loop would tell it.
    void End(Pid pid, TabProcessEnd how = {}) {
        running.erase(pid);
        if (m_onEnded) m_onEnded(pid, how);
    }

private:
    EndedHandler m_onEnded;
};
