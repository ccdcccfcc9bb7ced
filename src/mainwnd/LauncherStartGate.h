#pragma once
// New launchers started from a main window (the chooser's new window, or a message
// that asks for one): one at a time, and one a second at most. A launcher counts
// as starting until it has its main window, ends, or has had 30 s.
#include <chrono>
#include <optional>

class LauncherStartGate {
public:
    static constexpr std::chrono::milliseconds kMinInterval{1000};
    static constexpr std::chrono::milliseconds kStartLimit{30000};

    // `lastStarting`: the launcher started last still runs and has no main window yet.
    bool Allow(std::chrono::milliseconds now, bool lastStarting) const;
    void Started(std::chrono::milliseconds now) { m_last = now; }

private:
    std::optional<std::chrono::milliseconds> m_last;
};
