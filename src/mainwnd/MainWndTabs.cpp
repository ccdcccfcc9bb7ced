// The main window's game tabs: tab processes started and watched, game windows
// coming, shown, switched, closed and ending.
#include "mainwnd/Quillet3Dlg.h"

#include "core/Reports.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "mainwnd/Log.h"
#include "mainwnd/SoundSwitch.h"
#include "mainwnd/TabProcesses.h"
#include "mainwnd/TabStripGeometry.h"
#include "mainwnd/TabStrip.h"
#include "mainwnd/TrayIcon.h"
#include "platform/DevicePixels.h"
#include "platform/StartProcess.h"
#include "platform/WebSandboxSwitch.h"
#include "platform/X11Window.h"
#include "skin/MessageBox.h"

#include <QCursor>
#include <QTimer>

#include <algorithm>

void CQuillet3Dlg::LaunchTabProcess() {
    const std::vector<std::string> argv = {platform::ProgramPath(), "/newgm",
                                           "/" + std::to_string(m_nativeId),
                                           "/" + std::to_string(m_tabs.Count())};
    const std::int64_t pid = m_processes->Start(argv);
    if (!pid) return;
    qCDebug(lcMainWnd) << "tab process" << pid << "for tab" << m_tabs.Count();
    m_tabs.AddPending(pid);
}

void CQuillet3Dlg::OnGameWnd(WindowId wnd, bool hall, std::int64_t pid) {
    // Only a window of another process that is to become a child: never this
    // window itself (it would shrink into its own game area), never one it holds
    // already, never an id that names no window.
    if (!m_tabs.Admissible(wnd, m_nativeId) || !platform::IsNativeWindow(wnd)) {
        qCWarning(lcMainWnd) << "main window refuses game window" << wnd << "from process" << pid;
        return;
    }
    if (m_tabs.Empty()) {
        // Maximised once: a game-hall window before the first tab must not have
        // the tab's arrival toggle the window back to its first 1x1 pixel.
        if (!m_bMaximized) ToggleMaximize();
        m_tray->Show(windowIcon());
        m_timer3->start();
    }
    if (hall) {
        m_tabs.SetHall(wnd);
        return;
    }
    ShowTab(0);
    if (m_tabs.Hall() && platform::IsNativeWindowMapped(m_tabs.Hall()))
        platform::ShowNativeWindow(m_tabs.Hall(), false);
    m_tabs.Arrive(wnd, pid);
    TabsChanged();
    // The game window places and shows itself after its first page; it may have
    // done so already.
    MoveToGameArea(wnd);
}

bool CQuillet3Dlg::OnCopyData(const std::string& text, std::int64_t pid) {
    if (!m_tabs.HandOver(text, pid)) return false;
    SendLoginReport(UserIdOf(text), m_tabs.LoginIndex());
    return true;
}

void CQuillet3Dlg::TabsChanged() {
    const int n = m_tabs.Count();
    setMinimumSize(MinimumWidth(n), MinimumHeight(n));
    m_strip->Refresh();
}

void CQuillet3Dlg::MoveToGameArea(WindowId wnd) {
    const StripRect a = GameArea(width(), height());
    const platform::DeviceRect d =
        platform::ToDevicePixels(a.left, a.top, a.Width(), a.Height(), devicePixelRatioF());
    platform::MoveNativeWindow(wnd, d.x, d.y, d.width, d.height);
}

void CQuillet3Dlg::PostToShownGame(const ipc::Message& m) {
    const WindowId sel = m_tabs.CurrentWindow();
    if (sel && platform::IsNativeWindowMapped(sel))
        ipc::PostMessage(sel, m);
    else if (HallVisible())
        ipc::PostMessage(m_tabs.Hall(), m);
}

bool CQuillet3Dlg::HallVisible() const {
    return m_tabs.Hall() && platform::IsNativeWindowMapped(m_tabs.Hall());
}

void CQuillet3Dlg::ShowTab(WindowId wnd, bool takeFocus) {
    for (const GameTabs::Tab& t : m_tabs.Tabs()) {
        if (t.wnd != wnd) {
            platform::ShowNativeWindow(t.wnd, false);
            continue;
        }
        MoveToGameArea(t.wnd);
        platform::ShowNativeWindow(t.wnd, true);
        if (takeFocus && isVisible() && !isMinimized()) platform::FocusNativeWindow(t.wnd);
        if (HallVisible()) platform::ShowNativeWindow(m_tabs.Hall(), false);
    }
}

void CQuillet3Dlg::OnTabPressed(int t) {
    if (t != m_tabs.Current()) {
        m_tabs.Select(t);
        ShowTab(m_tabs.CurrentWindow());
        m_strip->update();
    } else if (HallVisible()) {
        ShowTab(m_tabs.CurrentWindow());
    }
}

void CQuillet3Dlg::CloseTab(int i) {
    const int n = m_tabs.Count();
    if (n < 2) {
        m_strip->ClearHot();
        OnCancel();
        return;
    }
    if (i < 0 || i >= n) return;
    const QString label = QString::fromStdString(m_tabs.LabelOf(i));
    const WindowId wnd = m_tabs.Tabs()[i].wnd;
    const bool yes =
        AppMessageBox(nullptr, MsgBoxType::YesNo,
                      QStringLiteral("确定要退出账号：") + label + QStringLiteral(" ?")) == DlgResult::Yes;
    // While the question was open another tab may have gone: the answer is about
    // the tab it named, wherever that is now.
    const int now = m_tabs.IndexOf(wnd);
    if (now >= 0 && yes) RemoveTab(now, true);
    m_strip->ClearHot();
}

void CQuillet3Dlg::RemoveTab(int i, bool closeWindow) {
    const auto removed = m_tabs.Remove(i, closeWindow);
    if (!removed) return;
    // A tab whose process ended goes without taking the keyboard from where the
    // user is (the chooser, another program's window).
    if (removed->show) ShowTab(*removed->show, closeWindow);
    if (closeWindow) {
        platform::DetachNativeWindow(removed->wnd);
        ipc::PostMessage(removed->wnd, ipc::CloseRequest{}.ToMessage());
    }
    TabsChanged();
}

void CQuillet3Dlg::NextTab() {
    if (m_tabs.Empty() || !isVisible() || isMinimized()) return;
    const auto show = m_tabs.Next(HallVisible());
    m_strip->update();
    qCDebug(lcMainWnd) << "next tab" << m_tabs.Current() << "of" << m_tabs.Count();
    if (show) ShowTab(*show);
}

void CQuillet3Dlg::OnTimer3() {
    DropDeadTabs();
    PostToTabs(ipc::SoundState{m_bMuted != 0}.ToMessage(), false);
    m_soundSwitch->OnTick();
    // A pointer that went straight from the strip into a game (another process's
    // window inside this one) brought no leave event: the hot tab cools here.
    if (m_strip->HotTab() >= 0) m_strip->CoolUnless(mapFromGlobal(QCursor::pos()));
}

void CQuillet3Dlg::DropDeadTabs() {
    // A tab whose process ended (a crash, a kill) is removed as a confirmed close
    // would remove it, so its label does not keep the account from logging in again.
    // A tab whose process still runs needs no question to the X server: the
    // process's end is signalled, and then its window is asked about.
    for (int i = m_tabs.Count() - 1; i >= 0; --i) {
        const GameTabs::Tab& tab = m_tabs.Tabs()[i];
        if (m_processes->Running(tab.pid) || platform::IsNativeWindow(tab.wnd)) continue;
        qCDebug(lcMainWnd) << "tab" << i << "ended";
        RemoveTab(i, false);
    }
    if (m_tabs.Hall() && !platform::IsNativeWindow(m_tabs.Hall())) m_tabs.SetHall(0);
    if (m_tabs.Empty() && m_tabs.Pending().empty() && !m_tabs.Hall()) {
        // The last game is gone, as after the last tab's confirmed close.
        QuitAll();
    }
}

void CQuillet3Dlg::ForgetPendingTab(std::int64_t pid) {
    m_tabs.ForgetPending(pid);
}

void CQuillet3Dlg::TerminatePendingTabs() {
    for (std::int64_t pid : m_tabs.Pending())
        m_processes->Terminate(pid);
    m_tabs.ClearPending();
}

void CQuillet3Dlg::OnTabProcessEnded(std::int64_t pid, const TabProcessEnd& how) {
    if (m_bQuitting) return;
    const auto& pending = m_tabs.Pending();
    if (std::find(pending.begin(), pending.end(), pid) == pending.end()) {
        // A tab's process: its window went with it.
        DropDeadTabs();
        return;
    }
    qCDebug(lcMainWnd) << "tab process" << pid << "ended before its game window" << how.crashed << how.code;
    if (const auto failure = TabStartFailureText(how, platform::RootWithoutWebSandboxSwitch())) {
        // Not a login left: the page process failed. The user learns why before
        // the launcher goes on as after a cancelled login.
        qCWarning(lcMainWnd) << "tab process" << pid << (how.crashed ? "ended by signal" : "exited with code")
                             << how.code << "before its game window";
        AppMessageBox(nullptr, MsgBoxType::Ok, *failure);
        if (m_bQuitting) return;
    }
    // As the login's cancel would have told us.
    if (!OnSysClose(true, pid)) ForgetPendingTab(pid);
}
