#pragma once
// The game-tab processes of a main window ("/newgm"), from their start until
// they end: each one lives as long as its tab and ends with the launcher.
#include "mainwnd/TabProcessControl.h"

#include <QObject>

#include <map>

class QProcess;

class TabProcesses : public QObject, public TabProcessControl {
    Q_OBJECT
public:
    explicit TabProcesses(QObject* parent = nullptr);
    // Gives the processes still running a moment to end on their own (they were
    // asked to), then ends them.
    ~TabProcesses() override;

    // Starts argv[0] with the arguments in a session of its own at nice 19.
    Pid Start(const std::vector<std::string>& argv) override;
    bool Running(Pid pid) const override;
    // Ends the process at once (SIGKILL).
    void Terminate(Pid pid) override;
    void OnEnded(EndedHandler handler) override { m_onEnded = std::move(handler); }

private:
    std::map<Pid, QProcess*> m_processes;
    EndedHandler m_onEnded;
};
