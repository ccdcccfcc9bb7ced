#pragma once
// What the launcher tells the user when a tab process ended before it handed a
// game window over: nothing for a normal end (the login was left) or an end on
// request (SIGTERM, SIGINT, SIGHUP), else that the web component could not
// start, with the reason known.
#include <QString>
#include <optional>

struct TabProcessEnd {
    bool crashed = false; // ended by a signal
    int code = 0;         // the exit code, or the signal's number
};

std::optional<QString> TabStartFailureText(const TabProcessEnd& end, bool rootWithoutSandboxSwitch);
