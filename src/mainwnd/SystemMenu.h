#pragma once
// The system menu under the caption's "系统" button and the tray menu, built anew
// each time they open, and what their items do, with the hot-key settings dialog
// that one of them opens.
#include "core/HotKey.h"

#include <QPointer>

#include <functional>

class CSettingDlg;
class QWidget;

class SystemMenu {
public:
    // What the items act on, in the main window.
    struct Actions {
        std::function<void()> refresh; // F5 with the launcher's mark to the game shown
        std::function<void()> toggleVisible;
        std::function<void()> quit;
        // True when the portal publishes a program file newer than the running one.
        std::function<bool()> forcedUpdateCheck;
        // The boss key the menus name (none when keys cannot be watched).
        std::function<HotKey()> bossKey;
        // The keys of other programs are seen.
        std::function<bool()> keysWatched;
    };

    SystemMenu(QWidget* window, Actions actions);

    // Under `button`: its left edge, two pixels below its bottom.
    void ShowUnder(QWidget* button);
    // With its lower right corner at the pointer (the tray's menu).
    void ShowAtPointer();
    // What an item's command does.
    void Run(int command);
    // Opens the hot-key settings dialog above the window (one at a time) and
    // returns when it has ended; keysWatched: the keys of other programs are seen.
    void ShowSettings(bool keysWatched);
    // Ends the settings dialog when it is open (the launcher is being hidden).
    void CloseSettings();

private:
    QWidget* m_window;
    Actions m_actions;
    QPointer<CSettingDlg> m_settingDlg; // while it is open
};
