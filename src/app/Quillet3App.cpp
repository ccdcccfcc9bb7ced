#include "app/Quillet3App.h"

#include "app/Install.h"
#include "app/Uninstall.h"
#include "core/PortalConfig.h"
#include "core/RunMode.h"
#include "core/Statistics.h"
#include "mainwnd/MainWindow.h"
#include "platform/HttpClient.h"
#include "platform/OpenAddress.h"
#include "platform/StartProcess.h"
#include "skin/MessageBox.h"
#include "update/ReplaceProgram.h"
#include "update/UpdateCheck.h"
#include "web/GameProcess.h"

#include <chrono>

namespace {
// Downloads and swaps in the published program file. After a complete download
// the day is noted, so that the automatic check stays quiet until the next one,
// also when the file arrived whole but was not put in place: fetching it again
// that day would only repeat the refusal. A download that failed or was cancelled
// notes nothing. True when the new program file has been started: this process
// then ends.
bool UpdateProgram(const std::string& address, const std::string& publishedKey) {
    const ReplaceOutcome outcome = ReplaceProgram(address, publishedKey);
    if (outcome == ReplaceOutcome::Replaced)
        platform::StartProcess(std::vector<std::string>{platform::ProgramPath()});
    if (outcome != ReplaceOutcome::NoDownload) WriteUpdTime();
    return outcome == ReplaceOutcome::Replaced;
}
} // namespace

CQuillet3App& TheApp() {
    static CQuillet3App app;
    return app;
}

bool CQuillet3App::InitInstance() {
    if (!platform::CheckConnection(Portal().probeSite)) {
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("当前网络不可用，请检查网络连接是否正常！"));
        return false;
    }

    const RunMode mode = ClassifyRun();
    RemoveUpdateLeftovers();
    using M = RunMode;
    using S = StatisticSelector;

    if (mode == M::Uninstall) {
        if (AppMessageBox(nullptr, MsgBoxType::YesNo, QStringLiteral("确定要移除 6182Orvane吗？")) ==
            DlgResult::Yes) {
            UninstallProgram(m_reports);
            m_reports->WaitForReport();
        }
        return false;
    }

    if (mode == M::UpdateRestart) {
        UpdateCheckResult check = CheckForUpdate(UpdateCheckForm::Forced);
        m_updateAddress = check.address;
        if (UpdateProgram(m_updateAddress, check.publishedKey)) return false;
    }
    if (mode == M::FirstRun || mode == M::Shortcut) {
        UpdateCheckResult check = CheckForUpdate(UpdateCheckForm::Automatic);
        m_updateAddress = check.address;
        if (check.newer && UpdateProgram(m_updateAddress, check.publishedKey)) return false;
    }
    if (mode == M::FirstRun) {
        InstallProgram();
        WriteDisableDays();
        SetUpPlugin();
        SendReport(InstallReport(static_cast<unsigned>(UpdateStatistic(S::Install))), m_reports);
        m_reports->WaitForReport();
        return false;
    }

    if (mode == M::WebPortal) {
        platform::OpenAddress(Portal().homePage);
        SendReport(PortalActivationReport(static_cast<unsigned>(UpdateStatistic(S::PortalCount))), m_reports);
        m_reports->WaitForReport();
        return false;
    }

    if (mode == M::Shortcut || mode == M::Installed) {
        const auto v = UpdateStatistics({S::Weekdays, S::Streak, S::DaysApart, S::Game});
        const int weekDays = v[0], keepDays = v[1], apartDays = v[2];
        const unsigned count = static_cast<unsigned>(v[3]);
        SendReport(ActivationReport(count, apartDays, keepDays, weekDays), m_reports);
    }

    if (mode == M::Shortcut || mode == M::Installed || mode == M::UpdateRestart || mode == M::NewGameWindow ||
        mode == M::GameHall)
        SetCacheLimit();

    if (mode == M::NewGameWindow || mode == M::GameHall) {
        if (!InitWebEngine()) {
            AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("初始化OLE库失败"));
            return false;
        }
        if (mode == M::NewGameWindow && RunLoginBackground() == DlgResult::Cancel) {
            PostCloseToMainWindow(g_hParentWnd);
            return false;
        }
        return CreateGameWindow();
    }

    // Modes 2, 3 and 5.
    RunMainWindow();
    return false;
}

int CQuillet3App::ExitInstance() {
    // A report still on its way when the process ends would be cut off mid-request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    m_reports->WaitForRunning(std::chrono::seconds(5));
    LoginReports()->WaitForRunning(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
    return 0;
}
