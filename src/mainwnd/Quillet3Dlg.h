#pragma once
// The launcher's main window: a skinned container whose game tabs are the windows
// of other processes ("/newgm"), embedded in its game area, with the tab strip in
// its caption band, its caption buttons, the tray icon, the login hand-off and the
// close confirmation.
//
// Its jobs live in files of their own: Quillet3Dlg.cpp (set-up, layout, the
// message dispatch, hiding, closing and quitting), MainWndTabs.cpp (tabs coming,
// shown, switched and closed; the tab processes), MainKeyFilter.cpp (keys in the
// main window), KeyboardHook.cpp (the boss and sound keys from any program),
// SystemMenu.cpp (the system and tray menus and their commands),
// MainWndSettings.cpp (the settings dialog), with the tab model in GameTabs, the
// strip in TabStrip, the tray icon in TrayIcon and the sound button in
// SoundSwitch.
#include "core/HotKey.h"
#include "ipc/Message.h"
#include "mainwnd/GameTabs.h"
#include "mainwnd/LauncherStartGate.h"
#include "skin/DlgEx.h"

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TabProcessEnd;
namespace platform {
class ChildHandle;
}

class CAddAccDlg;
class CSettingDlg;
class CBtnEx;
class KeyboardHook;
class SoundSwitch;
class CStaticEx;
class TabProcesses;
class TabStrip;
class TrayIcon;
class QTimer;
namespace ipc {
class Endpoint;
}

class CQuillet3Dlg : public CDlgEx {
    Q_OBJECT
public:
    using WindowId = std::uint64_t;

    explicit CQuillet3Dlg(QWidget* parent = nullptr);
    ~CQuillet3Dlg() override;

    bool OnInitDialog() override;

    // The boss-key action: hides the launcher with its games, or brings it back.
    void ToggleVisible();
    // Opens the hot-key settings dialog above the main window (one at a time) and
    // returns when it has ended.
    void ShowSettings();
    // The window-switch action.
    void NextTab();
    // Ends the launcher with all its game processes.
    void QuitAll();
    // The "系统" button's menu and the tray icon's, and what their items do.
    void ShowSystemMenu();
    void ShowTrayMenu();
    void RunMenuCommand(int command);
    // Starts the program with "/update".
    void LaunchUpdater();
    // The forced update check of the "更新" item: true when the portal publishes a
    // program file that differs from the running one.
    void SetUpdateCheck(std::function<bool()> forcedCheck) { m_forcedUpdateCheck = std::move(forcedCheck); }
    // Starts a game-tab process for a new tab.
    void LaunchTabProcess();
    // Reads the three hot keys and tells the game windows to read theirs.
    void LoadHotKeys();
    // Shows tab wnd in the game area and hides the others; with takeFocus the game
    // gets the keyboard.
    void ShowTab(WindowId wnd, bool takeFocus = true);
    void CloseTab(int i);

    // The messages of the message link, as the main window's window procedure
    // receives them; the answer of a send.
    std::int64_t OnMessage(const ipc::Message& m);
    // UM_GAMEWND: a game window of process `pid` (0: unknown) announced itself
    // (hall: the game-hall window).
    void OnGameWnd(WindowId wnd, bool hall, std::int64_t pid = 0);
    // WM_COPYDATA: a login from the tab process `pid` (0: unknown); false refuses a
    // second login of the same text.
    bool OnCopyData(const std::string& text, std::int64_t pid = 0);
    // UM_ADDACCOUNT: the chooser's answer (true: a new tab; false: a new launcher).
    void OnAddAccount(bool newTab);
    void StartNewLauncher();

    WindowId NativeId() const { return m_nativeId; }

    int m_bMuted = 0;
    HotKeySet m_hotKeys; // all (-1, -1) until loaded

protected:
    void OnCancel() override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key-down anywhere on the display, with the modifiers held.
    void KeyboardHookProc(int vk, int bits);
    // The boss and sound keys read as none when no key of another program can be seen.
    void ForgetUnwatchedHotKeys();
    // The boss key that the menus name: the stored one, none when unwatched.
    HotKey MenuBossKey() const;
    // The keyboard filter: true when the key was consumed.
    bool FilterKey(int vk, int bits, bool sys);
    // A close request (fromLauncher: a tab process's login ended) from process
    // `pid` (0: unknown or this one): true when consumed.
    bool OnSysClose(bool fromLauncher, std::int64_t pid = 0);
    // A left press on tab t of the strip.
    void OnTabPressed(int t);
    void LayoutControls();
    void MoveToGameArea(WindowId wnd);
    bool HallVisible() const;
    void BringToFront();
    void OnTimer3();
    // Forgets tabs whose process has ended, as a confirmed close would.
    void DropDeadTabs();
    // A tab process ended: before its game window came, as a cancelled login;
    // after, its tab goes.
    void OnTabProcessEnded(std::int64_t pid, const TabProcessEnd& how);
    // Forgets the pending tab process `pid` (0: the newest) and the login it handed over.
    void ForgetPendingTab(std::int64_t pid);
    void TerminatePendingTabs();
    void RemoveTab(int i, bool closeWindow);
    // The strip and the smallest window follow the tabs.
    void TabsChanged();
    void PostToTabs(const ipc::Message& m, bool withHall);
    // To the selected tab when it is shown, else to the game-hall window when that is.
    void PostToShownGame(const ipc::Message& m);
    void ShowAddAccount();
    // F5 with the launcher's mark to the selected tab, else to the visible game hall.
    void RefreshGame();
    // Clears the browser caches on a worker thread and returns at once.
    void StartClearingCache();

    WindowId m_nativeId = 0;
    std::unique_ptr<ipc::Endpoint> m_endpoint;
    GameTabs m_tabs;
    // The processes behind the tabs, pending or not. They end with the launcher.
    TabProcesses* m_processes = nullptr;
    TabStrip* m_strip = nullptr;
    TrayIcon* m_tray = nullptr;
    CBtnEx* m_btnHide = nullptr;
    CBtnEx* m_btnSound = nullptr;
    CBtnEx* m_btnSystem = nullptr;
    CStaticEx* m_lnkOtherAccount = nullptr;
    CAddAccDlg* m_addAccDlg = nullptr;
    QPointer<CSettingDlg> m_settingDlg; // while it is open
    QTimer* m_timer3 = nullptr;
    SoundSwitch* m_soundSwitch = nullptr;
    std::unique_ptr<KeyboardHook> m_keyboardHook;
    int m_nLastWidth = 0;
    bool m_bQuitting = false;
    std::function<bool()> m_forcedUpdateCheck;
    // New launchers: the one started last, the endpoints there were then.
    LauncherStartGate m_launcherGate;
    std::shared_ptr<platform::ChildHandle> m_newLauncher;
    std::vector<WindowId> m_endpointsBeforeLauncher;
    bool m_bTabLimitBoxOpen = false; // "当前窗体只支持3个游戏页" is shown
};
