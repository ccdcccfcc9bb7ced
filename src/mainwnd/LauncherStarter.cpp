/*
 * Starts another copy of the program after asking LauncherStartGate. The last launcher counts as
 * still starting while its child runs and no listening endpoint has appeared that was absent from
 * the list taken just before its start.
 */
#include "mainwnd/LauncherStarter.h"

#include "ipc/Link.h"
#include "mainwnd/Log.h"
#include "platform/StartProcess.h"

#include <algorithm>
#include <chrono>

LauncherStarter::LauncherStarter() = default;
LauncherStarter::~LauncherStarter() = default;

void LauncherStarter::Start() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The launcher started last is still starting while it runs without a main
    // window: no endpoint has come since it was started.
    bool starting = false;
    // A launcher that failed to start, or has ended, is never counted as starting.
    if (m_last && m_last->Running()) {
        starting = true;
        // binary_search relies on m_endpointsBefore being sorted. A new endpoint that listens
        // means the last launcher has its main window.
        for (ipc::WindowId id : ipc::EndpointsInFolder())
            if (!std::binary_search(m_endpointsBefore.begin(), m_endpointsBefore.end(), id) &&
                ipc::EndpointListens(id)) {
                starting = false;
                break;
            }
    }
    if (!m_gate.Allow(now, starting)) {
        qCWarning(lcMainWnd) << "new launcher not started: another one"
                             << (starting ? "is starting" : "just started");
        return;
    }
    // The snapshot is taken before the start, so the next call can tell which endpoints are new.
    m_endpointsBefore = ipc::EndpointsInFolder();
    auto child = platform::StartChild(std::vector<std::string>{platform::ProgramPath()});
    if (!child) qCWarning(lcMainWnd) << child.error().what.c_str();
    // On failure m_last is null, but the gate still records the time, so the one-a-second limit
    // applies to failed starts too.
    m_last = child.value_or(nullptr);
    m_gate.Started(now);
    qCDebug(lcMainWnd) << "new launcher started:" << (m_last ? m_last->Pid() : 0);
}
