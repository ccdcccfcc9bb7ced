#pragma once
// The game tabs of one main window and everything that crosses them: tab
// processes started and ending, logins handed over, game windows and the game
// hall announcing themselves in whatever order, the three-tab limit with logins
// still under way, the user's close of a tab while another one ends, and where
// the game windows lie and which one shows. It reaches the X server and the
// processes only through GameWindows and TabProcessControl, and tells the main
// window what to show through its signals; the questions to the user stay the
// window's.
#include "mainwnd/GameTabs.h"
#include "mainwnd/GameWindows.h"
#include "mainwnd/TabProcessControl.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TabSession : public QObject {
    Q_OBJECT
public:
    using WindowId = GameTabs::WindowId;
    using Pid = GameTabs::Pid;

    // What the session asks of the main window it serves.
    struct Host {
        WindowId window = 0; // its native window, which hands game windows their parent
        std::string program; // the program file that a tab process runs
        // Visible and not minimised: a game shown may take the keyboard.
        std::function<bool()> shown;
        // The game area, in device pixels.
        std::function<platform::DeviceRect()> gameArea;
    };

    TabSession(Host host, std::unique_ptr<GameWindows> windows, std::unique_ptr<TabProcessControl> processes,
               QObject* parent = nullptr);
    ~TabSession() override;

    const GameTabs& Tabs() const { return m_tabs; }
    // The game-hall window is there and mapped.
    bool HallVisible() const;

    // Starts a tab process for a new tab: false when it could not be started.
    bool LaunchTab();
    // Another tab asked for by the user: started unless the tabs and the logins
    // under way make three already (false).
    bool RequestTab();

    // UM_GAMEWND: a game window of process pid (0: unknown) announced itself (hall:
    // the game-hall window).
    void OnGameWindow(WindowId wnd, bool hall, Pid pid);
    // WM_COPYDATA: a login from tab process pid; false refuses a second login of
    // the same text.
    bool OnLogin(const std::string& text, Pid pid);
    // A close request (fromLauncher: a tab process's login ended) from process pid
    // (0: unknown or this one): true when it was decided here, false when the
    // user is to be asked.
    bool OnCloseRequest(bool fromLauncher, Pid pid = 0);

    // The user's close of tab i: its window while the question is open, nothing
    // when there is no tab i. The answer is about that tab wherever it is by then,
    // and about nothing when it ended meanwhile.
    std::optional<WindowId> BeginClose(int i);
    void EndClose(WindowId wnd, bool confirmed);

    // A press on tab t of the strip; the window-switch key.
    void SelectTab(int t);
    void NextTab();
    // Shows wnd in the game area and hides the other tabs and the hall; with
    // takeFocus the game gets the keyboard.
    void ShowTab(WindowId wnd, bool takeFocus = true);
    // Puts wnd in the game area as it is now.
    void Place(WindowId wnd);
    // The game area changed: the hall when it shows, else the selected tab unless
    // the window is minimised, follows it.
    void PlaceShownGame(bool minimized);

    // Forgets tabs whose process and window have ended, as a confirmed close would.
    void DropDeadTabs();
    void PostToTabs(const ipc::Message& m, bool withHall);
    // To the selected tab when it is shown, else to the game-hall window when that is.
    void PostToShownGame(const ipc::Message& m);
    // F5 with the launcher's mark to the game shown: it reloads even where F5 is a
    // hot key.
    void RefreshShownGame();
    // The launcher ends: pending tab processes end at once, every game is asked to
    // close, and nothing that ends from now on is decided about.
    void EndAll();

signals:
    // The tabs changed: count, labels or selection.
    void tabsChanged();
    // Only the selection changed.
    void currentChanged();
    // The first game window (or the hall) came: the main window comes into view.
    void firstWindowCame();
    // No game is left, nor any under way: the launcher ends.
    void lastTabGone();
    // A tab process ended before its game window came, for a reason to tell.
    void tabStartFailed(const QString& text);

private:
    void OnProcessEnded(Pid pid, const TabProcessEnd& how);
    void RemoveTab(int i, bool closeWindow);
    void TerminatePending();

    Host m_host;
    std::unique_ptr<GameWindows> m_windows;
    std::unique_ptr<TabProcessControl> m_processes;
    GameTabs m_tabs;
    bool m_ending = false;
};
