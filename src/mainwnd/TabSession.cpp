#include "mainwnd/TabSession.h"

#include "core/VirtualKeys.h"
#include "ipc/Messages.h"
#include "mainwnd/Log.h"
#include "platform/WebSandboxSwitch.h"

#include <algorithm>

TabSession::TabSession(Host host, std::unique_ptr<GameWindows> windows,
                       std::unique_ptr<TabProcessControl> processes, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_windows(std::move(windows)),
      m_processes(std::move(processes)) {
    if (!m_host.shown) m_host.shown = [] { return true; };
    if (!m_host.gameArea) m_host.gameArea = [] { return platform::DeviceRect{}; };
    m_processes->OnEnded([this](Pid pid, const TabProcessEnd& how) { OnProcessEnded(pid, how); });
}

TabSession::~TabSession() {
    // The processes go first: nothing they tell from now on reaches this.
    m_processes->OnEnded({});
    m_processes.reset();
}

bool TabSession::HallVisible() const {
    return m_tabs.Hall() && m_windows->Mapped(m_tabs.Hall());
}

bool TabSession::LaunchTab() {
    const std::vector<std::string> argv = {m_host.program, "/newgm", "/" + std::to_string(m_host.window),
                                           "/" + std::to_string(m_tabs.Count())};
    const Pid pid = m_processes->Start(argv);
    if (!pid) return false;
    qCDebug(lcMainWnd) << "tab process" << pid << "for tab" << m_tabs.Count();
    m_tabs.AddPending(pid);
    return true;
}

bool TabSession::RequestTab() {
    // Logins still under way count: each of them becomes a tab.
    if (!m_tabs.CanAddTab()) return false;
    LaunchTab();
    return true;
}

void TabSession::OnGameWindow(WindowId wnd, bool hall, Pid pid) {
    // Only a window of another process that is to become a child: never the main
    // window itself (it would shrink into its own game area), never one held
    // already, never an id that names no window.
    if (!m_tabs.Admissible(wnd, m_host.window) || !m_windows->Exists(wnd)) {
        qCWarning(lcMainWnd) << "main window refuses game window" << wnd << "from process" << pid;
        return;
    }
    if (m_tabs.Empty()) emit firstWindowCame();
    if (hall) {
        m_tabs.SetHall(wnd);
        return;
    }
    ShowTab(0);
    if (HallVisible()) m_windows->Show(m_tabs.Hall(), false);
    m_tabs.Arrive(wnd, pid);
    emit tabsChanged();
    // The game window places and shows itself after its first page; it may have
    // done so already.
    Place(wnd);
}

bool TabSession::OnLogin(const std::string& text, Pid pid) {
    return m_tabs.HandOver(text, pid);
}

bool TabSession::OnCloseRequest(bool fromLauncher, Pid pid) {
    if (fromLauncher) {
        if (m_tabs.Empty()) {
            emit lastTabGone();
            return true;
        }
        if (!m_tabs.Pending().empty()) {
            m_tabs.ForgetPending(pid);
            return true;
        }
        return false;
    }
    if (m_tabs.Empty()) {
        TerminatePending();
        emit lastTabGone();
        return true;
    }
    return false;
}

std::optional<TabSession::WindowId> TabSession::BeginClose(int i) {
    if (i < 0 || i >= m_tabs.Count()) return std::nullopt;
    const WindowId wnd = m_tabs.Tabs()[i].wnd;
    m_tabs.SetClosing(wnd, true);
    return wnd;
}

void TabSession::EndClose(WindowId wnd, bool confirmed) {
    // While the question was open another tab may have gone, or this one.
    const int now = m_tabs.IndexOf(wnd);
    if (now < 0) return;
    if (confirmed)
        RemoveTab(now, true);
    else
        m_tabs.SetClosing(wnd, false);
}

void TabSession::SelectTab(int t) {
    if (t != m_tabs.Current()) {
        m_tabs.Select(t);
        ShowTab(m_tabs.CurrentWindow());
        emit currentChanged();
    } else if (HallVisible()) {
        ShowTab(m_tabs.CurrentWindow());
    }
}

void TabSession::NextTab() {
    if (m_tabs.Empty() || !m_host.shown()) return;
    const auto show = m_tabs.Next(HallVisible());
    emit currentChanged();
    qCDebug(lcMainWnd) << "next tab" << m_tabs.Current() << "of" << m_tabs.Count();
    if (show) ShowTab(*show);
}

void TabSession::ShowTab(WindowId wnd, bool takeFocus) {
    for (const GameTabs::Tab& t : m_tabs.Tabs()) {
        if (t.wnd != wnd) {
            m_windows->Show(t.wnd, false);
            continue;
        }
        Place(t.wnd);
        m_windows->Show(t.wnd, true);
        if (takeFocus && m_host.shown()) m_windows->Focus(t.wnd);
        if (HallVisible()) m_windows->Show(m_tabs.Hall(), false);
    }
}

void TabSession::Place(WindowId wnd) {
    m_windows->Move(wnd, m_host.gameArea());
}

void TabSession::PlaceShownGame(bool minimized) {
    if (HallVisible())
        Place(m_tabs.Hall());
    else if (!m_tabs.Empty() && !minimized)
        Place(m_tabs.CurrentWindow());
}

void TabSession::RemoveTab(int i, bool closeWindow) {
    const auto removed = m_tabs.Remove(i, closeWindow);
    if (!removed) return;
    // A tab whose process ended goes without taking the keyboard from where the
    // user is (the chooser, another program's window).
    if (removed->show) ShowTab(*removed->show, closeWindow);
    if (closeWindow) {
        m_windows->Detach(removed->wnd);
        m_windows->Post(removed->wnd, ipc::CloseRequest{}.ToMessage());
    }
    emit tabsChanged();
}

void TabSession::DropDeadTabs() {
    // A tab whose process ended (a crash, a kill) is removed as a confirmed close
    // would remove it, so its label does not keep the account from logging in again.
    // A tab whose process still runs needs no question to the X server: the
    // process's end is signalled, and then its window is asked about.
    for (int i = m_tabs.Count() - 1; i >= 0; --i) {
        const GameTabs::Tab& tab = m_tabs.Tabs()[i];
        if (m_processes->Running(tab.pid) || m_windows->Exists(tab.wnd)) continue;
        qCDebug(lcMainWnd) << "tab" << i << "ended";
        RemoveTab(i, false);
    }
    if (m_tabs.Hall() && !m_windows->Exists(m_tabs.Hall())) m_tabs.SetHall(0);
    // The last game is gone, as after the last tab's confirmed close.
    if (m_tabs.Empty() && m_tabs.Pending().empty() && !m_tabs.Hall()) emit lastTabGone();
}

void TabSession::PostToTabs(const ipc::Message& m, bool withHall) {
    for (const GameTabs::Tab& t : m_tabs.Tabs())
        m_windows->Post(t.wnd, m);
    if (withHall && m_tabs.Hall()) m_windows->Post(m_tabs.Hall(), m);
}

void TabSession::PostToShownGame(const ipc::Message& m) {
    const WindowId sel = m_tabs.CurrentWindow();
    if (sel && m_windows->Mapped(sel))
        m_windows->Post(sel, m);
    else if (HallVisible())
        m_windows->Post(m_tabs.Hall(), m);
}

void TabSession::RefreshShownGame() {
    if (!m_tabs.Empty()) PostToShownGame(ipc::ForwardedKey{WM_KEYDOWN, VK_F5, 0, {}, true}.ToMessage());
}

void TabSession::TerminatePending() {
    for (Pid pid : m_tabs.Pending())
        m_processes->Terminate(pid);
    m_tabs.ClearPending();
}

void TabSession::EndAll() {
    m_ending = true;
    TerminatePending();
    for (const GameTabs::Tab& t : m_tabs.Tabs()) {
        m_windows->Detach(t.wnd);
        m_windows->Post(t.wnd, ipc::CloseRequest{}.ToMessage());
    }
    m_windows->Flush();
}

void TabSession::OnProcessEnded(Pid pid, const TabProcessEnd& how) {
    if (m_ending) return;
    const auto pending = m_tabs.Pending();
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
        emit tabStartFailed(*failure);
        if (m_ending) return;
    }
    // As the login's cancel would have told us.
    if (!OnCloseRequest(true, pid)) m_tabs.ForgetPending(pid);
}
