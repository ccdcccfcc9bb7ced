#pragma once
// The launcher's main window: a skinned container whose game tabs are the windows
// of other processes ("/newgm"), embedded in its game area, with the tab strip in
// its caption band, its caption buttons, the tray icon, the close question and the
// dispatch of the messages that reach it.
//
// It lays out and dispatches; others decide: TabSession (the tabs, their
// processes and game windows and how they cross), MainHotKeys (the hot keys and
// the watch on every program's keyboard), SoundSwitch (the sound button and its
// state), TabStrip (the strip), TrayIcon, SystemMenu (the menus and their
// commands), AccountAdder (the add-account chooser and its answer) and
// MainKeyFilter (keys pressed in this window).
#include "ipc/Message.h"
#include "skin/DlgEx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AccountAdder;
class CBtnEx;
class CStaticEx;
class MainHotKeys;
class QTimer;
class SoundSwitch;
class SystemMenu;
class TabSession;
class TabStrip;
class TrayIcon;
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
    // Ends the launcher with all its game processes.
    void QuitAll();
    // The forced update check of the "更新" item: true when the portal publishes a
    // program file that differs from the running one.
    void SetUpdateCheck(std::function<bool()> forcedCheck) { m_forcedUpdateCheck = std::move(forcedCheck); }
    // Reads the three hot keys and tells the game windows to read theirs.
    void LoadHotKeys();

    // The messages of the message link, as the main window's window procedure
    // receives them; the answer of a send.
    std::int64_t OnMessage(const ipc::Message& m);

    WindowId NativeId() const { return m_nativeId; }

protected:
    void OnCancel() override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    // WM_COPYDATA: a login from the tab process `pid`; false refuses it.
    bool OnCopyData(const std::string& text, std::int64_t pid);
    // A close request (fromLauncher: a tab process's login ended) from process
    // `pid` (0: unknown or this one), from the event loop.
    void OnSysClose(bool fromLauncher, std::int64_t pid = 0);
    // The user's close of tab i: asked about unless it is the last.
    void CloseTab(int i);
    void BringToFront();
    void OnTimer3();

    WindowId m_nativeId = 0;
    std::unique_ptr<ipc::Endpoint> m_endpoint;
    TabSession* m_session = nullptr;
    MainHotKeys* m_hotKeys = nullptr;
    SoundSwitch* m_soundSwitch = nullptr;
    TabStrip* m_strip = nullptr;
    TrayIcon* m_tray = nullptr;
    CBtnEx* m_btnHide = nullptr;
    CBtnEx* m_btnSound = nullptr;
    CBtnEx* m_btnSystem = nullptr;
    CStaticEx* m_lnkOtherAccount = nullptr;
    AccountAdder* m_accounts = nullptr;
    std::unique_ptr<SystemMenu> m_menu;
    QTimer* m_timer3 = nullptr;
    int m_nLastWidth = 0;
    bool m_bQuitting = false;
    std::function<bool()> m_forcedUpdateCheck;
};
