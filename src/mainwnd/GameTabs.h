#pragma once
// The main window's game tabs as plain data: the tabs in strip order (window,
// label, process), the selected one, the game-hall window, the tab processes
// started and not yet announced, and the logins they handed over. No widgets and
// no X: the main window asks the X server and draws; this decides.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameTabs {
public:
    using WindowId = std::uint64_t;
    using Pid = std::int64_t; // 0: a process not known (a message from this process itself)

    struct Tab {
        WindowId wnd = 0;
        std::string label; // the login text; empty for a tab whose login never came
        Pid pid = 0;
    };
    // What removing a tab leaves to show.
    struct Removal {
        WindowId wnd = 0;             // the window of the removed tab
        std::optional<WindowId> show; // the tab to show now, when the selection moved
    };

    // The tabs, in strip order.
    const std::vector<Tab>& Tabs() const { return m_tabs; }
    int Count() const { return static_cast<int>(m_tabs.size()); }
    bool Empty() const { return m_tabs.empty(); }
    int IndexOf(WindowId wnd) const;
    // The selected tab (0 while there is none).
    int Current() const { return m_current; }
    WindowId CurrentWindow() const;
    void Select(int i);
    // The label of tab i, or "" when there is none.
    std::string LabelOf(int i) const;

    // The game-hall window (0: none).
    WindowId Hall() const { return m_hall; }
    void SetHall(WindowId wnd) { m_hall = wnd; }

    // A tab process was started: it counts towards the tabs until its window comes
    // or it ends.
    void AddPending(Pid pid);
    const std::vector<Pid>& Pending() const { return m_pending; }
    // Another tab may be asked for: tabs and logins still under way stay below three.
    bool CanAddTab() const;

    // A login handed over by tab process pid. False, and nothing noted, when the same
    // text is a tab's label or a login already handed over.
    bool HandOver(const std::string& label, Pid pid);
    std::size_t HandedOverCount() const { return m_handedOver.size(); }
    // The index a login report gives the login just handed over.
    int LoginIndex() const { return Count() + static_cast<int>(m_handedOver.size()); }

    // A window may become a tab or the hall: not 0, not the main window itself, not
    // one held already.
    bool Admissible(WindowId wnd, WindowId self) const;
    // The game window of process pid came: it becomes the last tab, selected, with
    // the label that process handed over (pid 0: the oldest login handed over), and
    // the process is no longer pending (pid 0: the newest).
    void Arrive(WindowId wnd, Pid pid);

    // Forgets the pending process pid (0: the newest) and the login it handed over;
    // the pid forgotten, or 0 when none was pending.
    Pid ForgetPending(Pid pid);
    // Forgets every pending process and every login handed over.
    void ClearPending();

    // Removes tab i. A tab closed by the user, or the selected tab, moves the
    // selection to the tab that takes its place (or the one before); a tab that
    // ends out of sight leaves the selected game where it is.
    std::optional<Removal> Remove(int i, bool closedByUser);
    // The window-switch key: selects the next tab (around the end) unless the hall
    // is shown or there are fewer than two; the tab to show.
    std::optional<WindowId> Next(bool hallVisible);

private:
    struct HandedOver {
        Pid pid;
        std::string label;
    };
    std::vector<Tab> m_tabs;
    int m_current = 0;
    WindowId m_hall = 0;
    std::vector<Pid> m_pending; // oldest first
    std::vector<HandedOver> m_handedOver;
};
