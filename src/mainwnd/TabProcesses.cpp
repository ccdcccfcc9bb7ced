#include "mainwnd/TabProcesses.h"

#include "mainwnd/Log.h"
#include "platform/ChildSetup.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QProcess>

namespace {
// How long the launcher's end waits for its tab processes to end by themselves.
constexpr int kEndWaitMs = 2000;
} // namespace

TabProcesses::TabProcesses(QObject* parent) : QObject(parent) {}

TabProcesses::~TabProcesses() {
    QDeadlineTimer deadline(kEndWaitMs);
    for (auto& [pid, process] : m_processes) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning)
            process->waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
    }
    // A QProcess still running when it goes ends its process.
}

TabProcesses::Pid TabProcesses::Start(const std::vector<std::string>& argv) {
    if (argv.empty()) return 0;
    auto* process = new QProcess(this);
    process->setProgram(QString::fromStdString(argv[0]));
    QStringList args;
    for (std::size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    process->setArguments(args);
    // Its output goes where the launcher's goes.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->setChildProcessModifier(&platform::PrepareChildProcess);
    process->start();
    if (!process->waitForStarted(5000)) {
        qCWarning(lcMainWnd) << "tab process cannot start:" << process->errorString();
        delete process;
        return 0;
    }
    const Pid pid = process->processId();
    m_processes[pid] = process;
    connect(process, &QProcess::finished, this, [this, pid](int code, QProcess::ExitStatus status) {
        auto it = m_processes.find(pid);
        if (it == m_processes.end()) return;
        it->second->deleteLater();
        m_processes.erase(it);
        // For a crash the code is the signal's number. Told from the event loop:
        // the one told may ask the user, and this process's signal is still being
        // delivered.
        const TabProcessEnd how{status == QProcess::CrashExit, code};
        QMetaObject::invokeMethod(
            this,
            [this, pid, how] {
                if (m_onEnded) m_onEnded(pid, how);
            },
            Qt::QueuedConnection);
    });
    return pid;
}

bool TabProcesses::Running(Pid pid) const {
    return m_processes.count(pid) != 0;
}

void TabProcesses::Terminate(Pid pid) {
    auto it = m_processes.find(pid);
    if (it != m_processes.end()) it->second->kill();
}
