#pragma once
// Reports to the statistics server: fire-and-forget GETs on threads of their own.
#include "core/PortalConfig.h"
#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

// The owner of the report threads' bookkeeping. Threads hold it by shared
// ownership, so a report still on its way when the process ends never touches a
// destroyed object.
class ReportSender {
public:
    static std::shared_ptr<ReportSender> Create();

    // Waits for the first report of the process, if one was started.
    void WaitForReport();
    // Waits at most timeout for the reports still on their way; true when none is.
    bool WaitForRunning(std::chrono::milliseconds timeout);

    platform::ManualResetEvent m_hUrlTaken;   // a report thread took its copy
    platform::ManualResetEvent m_hReportDone; // a report thread finished; never reset

private:
    ReportSender() = default;
    friend int SendReport(const std::string& text, const std::shared_ptr<ReportSender>& sender);
    friend void SendLoginReport(const std::string& uid, int index, const std::string& statHost);

    std::atomic<bool> m_bStarted{false};
    std::atomic<int> m_nRunning{0};
};

// Starts a report thread with a copy of text; returns once the thread has taken
// its copy. The thread sets m_hUrlTaken and, after its request, m_hReportDone.
int SendReport(const std::string& text, const std::shared_ptr<ReportSender>& sender);
// The main window's login report: sent by the one worker of a bounded queue (a
// report finding 32 waiting is dropped), no events involved; it counts among
// LoginReports()'s reports still on their way.
void SendLoginReport(const std::string& uid, int index, const std::string& statHost = Portal().statHost);
// The bookkeeping of this process's login reports, so that the end of the process
// can wait for them as for the others.
const std::shared_ptr<ReportSender>& LoginReports();

// Report texts: the statistics server's base address (statHost, the configured
// one unless given) with the values appended.
std::string InstallReport(unsigned count, const std::string& statHost = Portal().statHost);
std::string PortalActivationReport(unsigned count, const std::string& statHost = Portal().statHost);
std::string ActivationReport(unsigned count, int apartDays, int keepDays, int weekDays,
                             const std::string& statHost = Portal().statHost);
std::string UninstallReport(unsigned count, const std::string& statHost = Portal().statHost);
std::string LoginReport(const std::string& uid, int index, const std::string& statHost = Portal().statHost);
