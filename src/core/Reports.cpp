/*
 * Builds the statistics report addresses and sends them as HTTP GET requests. SendReport starts
 * one detached thread per report and blocks until that thread has copied the text, while login
 * reports go through a single static ReportQueue. Both kinds keep a ReportSender's running count,
 * so the process can wait for outstanding reports with WaitForRunning. WaitForReport waits on the
 * done event, which the first finished report sets.
 */
#include "core/Reports.h"

#include "core/Constants.h"
#include "core/HttpRequest.h"
#include "core/Log.h"
#include "core/PortalConfig.h"
#include "core/ReportQueue.h"
#include "platform/TextUtil.h"

#include <cstdio>
#include <thread>

namespace {
constexpr std::size_t kMaxWaitingLoginReports = 32;

// Report texts live in buffers of 512 characters.
std::string Bounded(std::string text) {
    // A limit of 511 leaves room for the terminator of a 512-character buffer.
    return platform::TruncateCodePoints(text, 511);
}

// "http://", the statistics server, the path and the report's tag and version.
std::string Base(const std::string& statHost, const char* path, const char* tag) {
    return "http://" + statHost + path + "?tag=" + tag + "&ver=" + kAppVersion;
}
} // namespace

std::shared_ptr<ReportSender> ReportSender::Create() {
    return std::shared_ptr<ReportSender>(new ReportSender());
}

void ReportSender::WaitForReport() {
    // The done event is never reset, so after the first finished report this returns at once.
    if (m_bStarted) m_hReportDone.Wait();
}

bool ReportSender::WaitForRunning(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    // Polls every 20 ms instead of waiting on an event; with a zero timeout it returns false at
    // once if any report is still running.
    while (m_nRunning > 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int SendReport(const std::string& text, const std::shared_ptr<ReportSender>& sender) {
    // Only a pointer reaches the thread. The caller stays blocked on m_hUrlTaken until the copy is
    // made, so text is still alive when the thread reads it.
    const std::string* shared = &text;
    sender->m_bStarted = true;
    ++sender->m_nRunning;
    // The thread holds its own shared_ptr to sender, which keeps the bookkeeping alive after the
    // caller returns.
    std::thread([shared, sender] {
        std::string copy = Bounded(*shared);
        sender->m_hUrlTaken.Set();
        if (auto sent = HttpGetRequest(copy, ""); !sent)
            qCDebug(lcCoreReports) << "report not sent:" << sent.error().what.c_str();
        sender->m_hReportDone.Set();
        --sender->m_nRunning;
    }).detach();
    sender->m_hUrlTaken.Wait();
    // The event is reset so that the next SendReport waits for its own thread's copy instead of
    // passing at once.
    sender->m_hUrlTaken.Reset();
    return 1;
}

const std::shared_ptr<ReportSender>& LoginReports() {
    static const std::shared_ptr<ReportSender> sender = ReportSender::Create();
    return sender;
}

void SendLoginReport(const std::string& uid, int index, const std::string& statHost) {
    // Logins come as fast as anyone can post them; their reports wait their turn.
    static const std::shared_ptr<ReportQueue> queue =
        ReportQueue::Create(kMaxWaitingLoginReports, [sender = LoginReports()](const std::string& text) {
            if (auto sent = HttpGetRequest(text, ""); !sent)
                qCDebug(lcCoreReports) << "login report not sent:" << sent.error().what.c_str();
            // Balances the increment made in SendLoginReport once the request has ended, whatever
            // its outcome.
            --sender->m_nRunning;
        });
    std::shared_ptr<ReportSender> sender = LoginReports();
    ++sender->m_nRunning;
    // A dropped report is never sent, so its count is taken back at once.
    if (!queue->Push(LoginReport(uid, index, statHost))) --sender->m_nRunning;
}

std::string InstallReport(unsigned count, const std::string& statHost) {
    return Bounded(Base(statHost, "/install.htm", "orvn") + "&count=" + std::to_string(count));
}

std::string PortalActivationReport(unsigned count, const std::string& statHost) {
    return Bounded(Base(statHost, "/active.htm", "web6182") + "&count=" + std::to_string(count));
}

std::string ActivationReport(unsigned count, int apartDays, int keepDays, int weekDays,
                             const std::string& statHost) {
    char tail[96];
    // The longest tail, with a 10-digit count and three 11-character negative ints, is 81
    // characters, which fits in 96.
    std::snprintf(tail, sizeof tail, "&count=%u&apartdays=%d&keepdays=%d&weekdays=%d", count, apartDays,
                  keepDays, weekDays);
    return Bounded(Base(statHost, "/active.htm", "orvn") + tail);
}

std::string UninstallReport(unsigned count, const std::string& statHost) {
    return Bounded(Base(statHost, "/uninstall.htm", "orvn") + "&count=" + std::to_string(count));
}

std::string LoginReport(const std::string& uid, int index, const std::string& statHost) {
    return Bounded(Base(statHost, "/login.htm", "orvn") + "&uid=" + uid + "&index=" + std::to_string(index));
}
