#include "app/Quillet3App.h"

#include "app/Install.h"
#include "app/Log.h"
#include "app/Uninstall.h"
#include "app/WebModule.h"
#include "core/PortalConfig.h"
#include "core/Statistics.h"
#include "mainwnd/MainWindow.h"
#include "platform/HttpClient.h"
#include "platform/OpenAddress.h"
#include "platform/StartProcess.h"
#include "skin/MessageBox.h"
#include "update/ReplaceProgram.h"
#include "update/UpdateCheck.h"
#include "web/WebEntry.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <future>

namespace {
// The web engine's cache key is the engine's own: where it is missing nothing is
// written, and that is no warning.
void SetCacheLimitLogged() {
    if (auto set = SetCacheLimit(); !set) qCDebug(lcApp) << set.error().what.c_str();
}

// Downloads and swaps in the published program file. After a complete download
// the day is noted, so that the automatic check stays quiet until the next one,
// also when the file arrived whole but was not put in place: fetching it again
// that day would only repeat the refusal. A download that failed or was cancelled
// notes nothing. True when the new program file has been started: this process
// then ends.
bool UpdateProgram(const std::string& address, const std::string& publishedKey,
                   const platform::Clock& clock) {
    const ReplaceOutcome outcome = ReplaceProgram(address, publishedKey);
    if (outcome == ReplaceOutcome::Replaced)
        if (auto started = platform::StartProcess(std::vector<std::string>{platform::ProgramPath()}); !started)
            qCWarning(lcApp) << "the new program did not start:" << started.error().what.c_str();
    if (outcome != ReplaceOutcome::NoDownload)
        if (auto noted = WriteUpdTime(clock); !noted) qCWarning(lcApp) << noted.error().what.c_str();
    return outcome == ReplaceOutcome::Replaced;
}

// The automatic update check of a start in the given mode, and the update when it
// finds a newer program file. True when the new program file has been started.
bool UpdatedAutomatically(RunMode mode, const platform::Clock& clock) {
    const UpdateCheckResult check = CheckForUpdate(UpdateCheckForm::Automatic, mode);
    return check.newer && UpdateProgram(check.address, check.publishedKey, clock);
}
} // namespace

int CQuillet3App::InitInstance(const std::vector<std::string>& args, const RunStart& start) {
    if (lcApp().isDebugEnabled()) {
        QStringList words;
        for (const std::string& a : args) words << QString::fromStdString(a);
        qCDebug(lcApp) << "start" << words;
    }
    // A process that shows pages starts its web engine while the network is
    // probed: the engine's start cannot fail on the network, and the probe still
    // decides before anything is shown.
    const bool showsPages = ShowsWebPages(start);
    std::future<platform::Result<>> reachable =
        std::async(showsPages ? std::launch::async : std::launch::deferred,
                   [] { return platform::CheckConnection(Portal().probeSite); });
    if (showsPages) {
        SetCacheLimitLogged(); // before the engine reads it
        m_engineReady = m_web && m_web->InitWebEngine(start.mode == RunMode::NewGameWindow);
    }
    if (const auto reached = reachable.get(); !reached) {
        qCWarning(lcApp) << "network unreachable:" << reached.error().what.c_str();
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("当前网络不可用，请检查网络连接是否正常！"));
        return 0;
    }

    qCDebug(lcApp) << "network reachable; mode" << static_cast<int>(start.mode);
    RemoveUpdateLeftovers();
    RemoveStaleWebLayerCopies();
    switch (start.mode) {
    case RunMode::FirstRun:
        return RunFirstRun();
    case RunMode::WebPortal:
        return RunWebPortal();
    case RunMode::Shortcut:
        return RunShortcut();
    case RunMode::Installed:
        return RunInstalled();
    case RunMode::Uninstall:
        return RunUninstall();
    case RunMode::UpdateRestart:
        return RunUpdateRestart();
    case RunMode::NewGameWindow:
    case RunMode::GameHall:
        return RunGameWindow(start);
    }
    return 0;
}

int CQuillet3App::RunFirstRun() {
    if (StartUsersCopyInstead()) return 0;
    if (UpdatedAutomatically(RunMode::FirstRun, m_clock)) return 0;
    InstallProgram();
    if (auto chosen = WriteDisableDays(m_clock); !chosen) qCWarning(lcApp) << chosen.error().what.c_str();
    SetUpPlugin();
    SendReport(InstallReport(static_cast<unsigned>(m_statistics.UpdateStatistic(StatisticSelector::Install))),
               m_reports);
    m_reports->WaitForReport();
    return 0;
}

int CQuillet3App::RunWebPortal() {
    platform::OpenAddress(Portal().homePage);
    SendReport(PortalActivationReport(
                   static_cast<unsigned>(m_statistics.UpdateStatistic(StatisticSelector::PortalCount))),
               m_reports);
    m_reports->WaitForReport();
    return 0;
}

int CQuillet3App::RunShortcut() {
    if (UpdatedAutomatically(RunMode::Shortcut, m_clock)) return 0;
    return RunMainWindowMode(true);
}

int CQuillet3App::RunInstalled() {
    return RunMainWindowMode(true);
}

int CQuillet3App::RunUninstall() {
    if (AppMessageBox(nullptr, MsgBoxType::YesNo, QStringLiteral("确定要移除 6182Orvane吗？")) ==
        DlgResult::Yes) {
        UninstallProgram(m_statistics, m_reports);
        m_reports->WaitForReport();
    }
    return 0;
}

int CQuillet3App::RunUpdateRestart() {
    const UpdateCheckResult check = CheckForUpdate(UpdateCheckForm::Forced, RunMode::UpdateRestart);
    if (UpdateProgram(check.address, check.publishedKey, m_clock)) return 0;
    return RunMainWindowMode(false);
}

int CQuillet3App::RunGameWindow(const RunStart& start) {
    if (!m_engineReady) {
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("初始化OLE库失败"));
        return 0;
    }
    if (start.mode == RunMode::NewGameWindow &&
        m_web->RunLoginBackground(start.hParentWnd, start.nParentTabs) == DlgResult::Cancel) {
        m_web->PostCloseToMainWindow(start.hParentWnd);
        return 0;
    }
    if (!m_web->CreateGameWindow(start.hParentWnd)) return 0;
    return QApplication::exec();
}

void CQuillet3App::ReportActivation() {
    using S = StatisticSelector;
    const auto v = m_statistics.UpdateStatistics({S::Weekdays, S::Streak, S::DaysApart, S::Game});
    const int weekDays = v[0], keepDays = v[1], apartDays = v[2];
    const unsigned count = static_cast<unsigned>(v[3]);
    SendReport(ActivationReport(count, apartDays, keepDays, weekDays), m_reports);
}

int CQuillet3App::RunMainWindowMode(bool reportActivation) {
    // The statistics, the activation report and the cache limit wait until the
    // main window has started its login page's process (the first thing its
    // event loop runs): nobody sees their order, and their writes wait for the
    // disk.
    QTimer::singleShot(0, [this, reportActivation] {
        if (reportActivation) ReportActivation();
        SetCacheLimitLogged();
    });
    // The main window's result is not the process's: it ends with 0. Its "更新"
    // item asks the portal whatever the day.
    RunMainWindow([] { return CheckForUpdate(UpdateCheckForm::Forced, RunMode::Installed).newer; });
    return 0;
}

int CQuillet3App::ExitInstance() {
    // A report still on its way when the process ends would be cut off mid-request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    m_reports->WaitForRunning(std::chrono::seconds(5));
    LoginReports()->WaitForRunning(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
    return 0;
}
