#pragma once
// The game-tab processes of a main window ("/newgm"), from their start until
// they end: each one lives as long as its tab and ends with the launcher.
#include "mainwnd/TabStartFailure.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QProcess;

class TabProcesses : public QObject {
    Q_OBJECT
public:
    using Pid = std::int64_t;

    explicit TabProcesses(QObject* parent = nullptr);
    // Gives the processes still running a moment to end on their own (they were
    // asked to), then ends them.
    ~TabProcesses() override;

    // Starts argv[0] with the arguments in a session of its own at nice 19; its
    // pid, or 0 when it could not be started.
    Pid Start(const std::vector<std::string>& argv);
    bool Running(Pid pid) const;
    // Ends the process at once (SIGKILL).
    void Terminate(Pid pid);

signals:
    // The process ended, however.
    void ended(Pid pid, TabProcessEnd how);

private:
    std::map<Pid, QProcess*> m_processes;
};
