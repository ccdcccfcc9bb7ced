#pragma once
// The main window's game tabs as plain data: one record for each tab from the
// start of its process to its end, the tabs in strip order, the selected one and
// the game-hall window. No widgets and no X: the tab session asks the X server
// and draws; this decides.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameTabs {
public:
    using WindowId = std::uint64_t;
    using Pid = std::int64_t; // 0: a process not known (a message from this process itself)

    // Where a tab is in its life. Its process is started and shows its login page
    // (Started), hands its login over (LoggedIn), announces its game window, which
    // becomes a tab of the strip (Announced), and may be asked about by the user's
    // close (Closing, until the question is answered). A tab whose process ends,
    // or whose close is confirmed, is no longer recorded.
    enum class Stage { Started, LoggedIn, Announced, Closing };

    struct Tab {
        WindowId wnd = 0;
        std::string label; // the login text; empty for a tab whose login never came
        Pid pid = 0;
        Stage stage = Stage::Announced;
    };
    // What removing a tab leaves to show.
    struct Removal {
        WindowId wnd = 0;             // the window of the removed tab
        std::optional<WindowId> show; // the tab to show now, when the selection moved
    };

    // The tabs (stage Announced or Closing), in strip order.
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
    // The processes started whose windows have not come, oldest first.
    std::vector<Pid> Pending() const;
    // Another tab may be asked for: tabs and logins still under way stay below three.
    bool CanAddTab() const;

    // A login handed over by tab process pid; the label of that process's tab when
    // its window came first. False, and nothing noted, when the same text is a
    // tab's label or a login already handed over.
    bool HandOver(const std::string& label, Pid pid);
    std::size_t HandedOverCount() const;
    // The index a login report gives the login just handed over.
    int LoginIndex() const { return Count() + static_cast<int>(HandedOverCount()); }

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

    // The user's close of the tab of wnd is asked about (true), or was answered no
    // (false). False when wnd is no tab.
    bool SetClosing(WindowId wnd, bool closing);

    // Removes tab i. A tab closed by the user, or the selected tab, moves the
    // selection to the tab that takes its place (or the one before); a tab that
    // ends out of sight leaves the selected game where it is.
    std::optional<Removal> Remove(int i, bool closedByUser);
    // The window-switch key: selects the next tab (around the end) unless the hall
    // is shown or there are fewer than two; the tab to show.
    std::optional<WindowId> Next(bool hallVisible);

private:
    // A tab still under way: its process started (Started, LoggedIn), or a login
    // handed over by a process this window did not start (LoggedIn, not started).
    struct UnderWay {
        Tab tab;
        bool started = true;     // a process of this window's
        std::uint64_t login = 0; // the order its login was handed over in (0: none yet)
    };
    std::vector<UnderWay>::iterator NewestStarted();

    std::vector<Tab> m_tabs;
    int m_current = 0;
    WindowId m_hall = 0;
    std::vector<UnderWay> m_underWay; // in the order they started or logged in
    std::uint64_t m_logins = 0;
};
