#include "mainwnd/GameTabs.h"

#include "mainwnd/TabStripGeometry.h"

#include <algorithm>

int GameTabs::IndexOf(WindowId wnd) const {
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const Tab& t) { return t.wnd == wnd; });
    return it == m_tabs.end() ? -1 : static_cast<int>(it - m_tabs.begin());
}

GameTabs::WindowId GameTabs::CurrentWindow() const {
    return m_current >= 0 && m_current < Count() ? m_tabs[m_current].wnd : 0;
}

void GameTabs::Select(int i) {
    if (i >= 0 && i < Count()) m_current = i;
}

std::string GameTabs::LabelOf(int i) const {
    return i >= 0 && i < Count() ? m_tabs[i].label : std::string();
}

void GameTabs::AddPending(Pid pid) {
    m_pending.push_back(pid);
}

bool GameTabs::CanAddTab() const {
    return m_tabs.size() + m_pending.size() < static_cast<std::size_t>(kMaxTabs);
}

bool GameTabs::HandOver(const std::string& label, Pid pid) {
    for (const Tab& t : m_tabs)
        if (t.label == label) return false;
    for (const HandedOver& h : m_handedOver)
        if (h.label == label) return false;
    m_handedOver.push_back({pid, label});
    return true;
}

bool GameTabs::Admissible(WindowId wnd, WindowId self) const {
    return wnd != 0 && wnd != self && wnd != m_hall && IndexOf(wnd) < 0;
}

void GameTabs::Arrive(WindowId wnd, Pid pid) {
    Tab tab{wnd, {}, pid};
    // Two logins may finish in one order and their game windows come in the other:
    // the label is the one the same process handed over.
    auto login = std::find_if(m_handedOver.begin(), m_handedOver.end(),
                              [&](const HandedOver& h) { return pid == 0 || h.pid == pid; });
    if (login != m_handedOver.end()) {
        tab.label = login->label;
        m_handedOver.erase(login);
    }
    auto pending = std::find(m_pending.begin(), m_pending.end(), pid);
    if (pending != m_pending.end())
        m_pending.erase(pending);
    else if (pid == 0 && !m_pending.empty())
        m_pending.pop_back();
    m_tabs.push_back(std::move(tab));
    m_current = Count() - 1;
}

GameTabs::Pid GameTabs::ForgetPending(Pid pid) {
    auto it = std::find(m_pending.begin(), m_pending.end(), pid);
    if (it == m_pending.end() && pid == 0 && !m_pending.empty()) it = m_pending.end() - 1;
    Pid forgotten = 0;
    if (it != m_pending.end()) {
        forgotten = pid = *it;
        m_pending.erase(it);
    }
    // A login handed over by a process that then ended before its game window came
    // must not keep its account from logging in again.
    std::erase_if(m_handedOver, [&](const HandedOver& h) { return h.pid == pid; });
    return forgotten;
}

void GameTabs::ClearPending() {
    m_pending.clear();
    m_handedOver.clear();
}

std::optional<GameTabs::Removal> GameTabs::Remove(int i, bool closedByUser) {
    if (i < 0 || i >= Count()) return std::nullopt;
    Removal r;
    r.wnd = m_tabs[i].wnd;
    m_tabs.erase(m_tabs.begin() + i);
    const int n = Count();
    if (closedByUser || i == m_current) {
        m_current = SelectionAfterClose(i, n);
        if (n > 0) r.show = m_tabs[m_current].wnd;
    } else if (i < m_current) {
        --m_current;
    }
    return r;
}

std::optional<GameTabs::WindowId> GameTabs::Next(bool hallVisible) {
    if (m_tabs.empty()) return std::nullopt;
    m_current = NextTabIndex(m_current, Count(), hallVisible);
    return CurrentWindow();
}
