/*
 * Decides the game tabs. m_tabs holds the windows that arrived; m_underWay holds started processes
 * and handed-over logins whose windows have not come. AddPending and HandOver add or label
 * under-way records, Arrive turns one into the last tab and drops the records it used, and
 * ForgetPending drops a process that ended. Logins are numbered from m_logins so that a window
 * takes the oldest matching login; Remove and Next move m_current.
 */
#include "mainwnd/GameTabs.h"

#include "mainwnd/TabStripGeometry.h"

#include <algorithm>

int GameTabs::IndexOf(WindowId wnd) const {
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const Tab& t) { return t.wnd == wnd; });
    // -1 when wnd is not a tab.
    return it == m_tabs.end() ? -1 : static_cast<int>(it - m_tabs.begin());
}

GameTabs::WindowId GameTabs::CurrentWindow() const {
    // Also 0 when m_current is out of range, as it is with no tabs.
    return m_current >= 0 && m_current < Count() ? m_tabs[m_current].wnd : 0;
}

void GameTabs::Select(int i) {
    // An index out of range leaves the selection as it is.
    if (i >= 0 && i < Count()) m_current = i;
}

std::string GameTabs::LabelOf(int i) const {
    return i >= 0 && i < Count() ? m_tabs[i].label : std::string();
}

void GameTabs::AddPending(Pid pid) {
    // A started record with no window, no label and no login number yet.
    m_underWay.push_back({Tab{0, {}, pid, Stage::Started}, true, 0});
}

std::vector<GameTabs::Pid> GameTabs::Pending() const {
    std::vector<Pid> pids;
    for (const UnderWay& u : m_underWay)
        if (u.started) pids.push_back(u.tab.pid);
    return pids;
}

bool GameTabs::CanAddTab() const {
    // Only started records count; logins from processes not started here do not. With two tabs and
    // one started process, the sum is three.
    const auto started =
        std::count_if(m_underWay.begin(), m_underWay.end(), [](const UnderWay& u) { return u.started; });
    return m_tabs.size() + static_cast<std::size_t>(started) < static_cast<std::size_t>(kMaxTabs);
}

bool GameTabs::HandOver(const std::string& label, Pid pid) {
    // A duplicate label is refused whether it is already a tab's or a pending login's.
    for (const Tab& t : m_tabs)
        if (t.label == label) return false;
    for (const UnderWay& u : m_underWay)
        if (u.login && u.tab.label == label) return false;
    // A window that came before its own process's login: the tab takes the label,
    // as it would have on its arrival.
    const auto tab = std::find_if(m_tabs.begin(), m_tabs.end(),
                                  [&](const Tab& t) { return pid != 0 && t.pid == pid && t.label.empty(); });
    if (tab != m_tabs.end()) {
        tab->label = label;
        return true;
    }
    const auto own = std::find_if(m_underWay.begin(), m_underWay.end(), [&](const UnderWay& u) {
        return pid != 0 && u.started && u.tab.pid == pid && !u.login;
    });
    // The process's own record takes the label and the next login number; a record that already
    // has a login does not match.
    if (own != m_underWay.end()) {
        own->tab.label = label;
        own->tab.stage = Stage::LoggedIn;
        own->login = ++m_logins;
    } else {
        // A login from a process not started here, or a second one from the same
        // process: it waits for a window of its own.
        m_underWay.push_back({Tab{0, label, pid, Stage::LoggedIn}, false, ++m_logins});
    }
    return true;
}

// Counts every record with a login, started here or not.
std::size_t GameTabs::HandedOverCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_underWay.begin(), m_underWay.end(), [](const UnderWay& u) { return u.login != 0; }));
}

bool GameTabs::Admissible(WindowId wnd, WindowId self) const {
    return wnd != 0 && wnd != self && wnd != m_hall && IndexOf(wnd) < 0;
}

std::vector<GameTabs::UnderWay>::iterator GameTabs::NewestStarted() {
    auto it =
        std::find_if(m_underWay.rbegin(), m_underWay.rend(), [](const UnderWay& u) { return u.started; });
    // prev(it.base()) turns the reverse iterator back into one on the same element; end() when
    // nothing was started.
    return it == m_underWay.rend() ? m_underWay.end() : std::prev(it.base());
}

void GameTabs::Arrive(WindowId wnd, Pid pid) {
    Tab tab{wnd, {}, pid, Stage::Announced};
    // Two logins may finish in one order and their game windows come in the other:
    // the label is the one the same process handed over.
    auto login = m_underWay.end();
    // Among logins of the same pid (pid 0: any pid), the smallest login number wins, i.e. the
    // oldest.
    for (auto it = m_underWay.begin(); it != m_underWay.end(); ++it)
        if (it->login && (pid == 0 || it->tab.pid == pid) &&
            (login == m_underWay.end() || it->login < login->login))
            login = it;
    auto process = std::find_if(m_underWay.begin(), m_underWay.end(),
                                [&](const UnderWay& u) { return u.started && u.tab.pid == pid; });
    // For pid 0 the newest started record is taken as the window's process.
    if (process == m_underWay.end() && pid == 0) process = NewestStarted();

    std::vector<std::size_t> gone;
    if (login != m_underWay.end()) {
        tab.label = login->tab.label;
        if (!login->started) {
            // A login from a process not started here is used up by this tab.
            gone.push_back(static_cast<std::size_t>(login - m_underWay.begin()));
        } else if (login != process) {
            // A window of a process not known took another process's login.
            login->tab.label.clear();
            login->tab.stage = Stage::Started;
            login->login = 0;
        }
    }
    if (process != m_underWay.end()) gone.push_back(static_cast<std::size_t>(process - m_underWay.begin()));
    // Erasing from the highest index down keeps the lower indices valid. The login and the process
    // record are never listed twice, because a started login is pushed only through `process`.
    std::sort(gone.rbegin(), gone.rend());
    for (std::size_t i : gone)
        m_underWay.erase(m_underWay.begin() + static_cast<std::ptrdiff_t>(i));
    m_tabs.push_back(std::move(tab));
    // The arriving window is always selected.
    m_current = Count() - 1;
}

GameTabs::Pid GameTabs::ForgetPending(Pid pid) {
    auto it = std::find_if(m_underWay.begin(), m_underWay.end(),
                           [&](const UnderWay& u) { return u.started && u.tab.pid == pid; });
    // pid 0 forgets the newest started record.
    if (it == m_underWay.end() && pid == 0) it = NewestStarted();
    Pid forgotten = 0;
    if (it != m_underWay.end()) {
        // pid takes the forgotten record's pid, so the cleanup below removes that process's logins
        // even when called with 0.
        forgotten = pid = it->tab.pid;
        m_underWay.erase(it);
    }
    // A login handed over by a process that then ended before its game window came
    // must not keep its account from logging in again.
    std::erase_if(m_underWay, [&](const UnderWay& u) { return !u.started && u.tab.pid == pid; });
    return forgotten;
}

void GameTabs::ClearPending() {
    // The tabs themselves are kept.
    m_underWay.clear();
}

bool GameTabs::SetClosing(WindowId wnd, bool closing) {
    const int i = IndexOf(wnd);
    if (i < 0) return false;
    // An answered "no" returns the tab to Announced.
    m_tabs[i].stage = closing ? Stage::Closing : Stage::Announced;
    return true;
}

std::optional<GameTabs::Removal> GameTabs::Remove(int i, bool closedByUser) {
    if (i < 0 || i >= Count()) return std::nullopt;
    Removal r;
    r.wnd = m_tabs[i].wnd;
    m_tabs.erase(m_tabs.begin() + i);
    const int n = Count();
    // Example: with three tabs and tab 2 selected, removing tab 0 out of sight moves m_current to
    // 1, keeping the same game selected. Removing the selected tab lets SelectionAfterClose pick
    // the new one.
    if (closedByUser || i == m_current) {
        m_current = SelectionAfterClose(i, n);
        // With no tabs left, `show` stays empty.
        if (n > 0) r.show = m_tabs[m_current].wnd;
    } else if (i < m_current) {
        --m_current;
    }
    return r;
}

std::optional<GameTabs::WindowId> GameTabs::Next(bool hallVisible) {
    // With no tabs, nothing is shown and the selection is unchanged.
    if (m_tabs.empty()) return std::nullopt;
    m_current = NextTabIndex(m_current, Count(), hallVisible);
    return CurrentWindow();
}
