#pragma once
// The game window: a frameless window that lives inside the launcher's main
// window (another process) as a game tab or as the game-hall window. It keeps
// its process's hot keys, turns F5 into a refresh and Ctrl+D into the favourite
// dialog, applies the sound state, clears its profile's cache or cookies when
// asked, and ends the process when its tab is closed or the main window is gone.
#include "core/HotKey.h"
#include "ipc/Message.h"
#include "web/GmWndDoc.h"
#include "webrules/GameFrameRules.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace ipc {
class Endpoint;
}
class CGmWndView;
class QKeyEvent;

class CMainFrame : public QWidget {
    Q_OBJECT
public:
    // `mainWindow`: the launcher's main window that this game window belongs to.
    explicit CMainFrame(std::uintptr_t mainWindow);
    ~CMainFrame() override;

    // Opens the page, then creates the native window and its endpoint, announces
    // it to the main window and becomes its child. The frame stays
    // hidden until its first page is in. False when it could not be created.
    bool Create();
    // The native window: the id the main window knows this game window by.
    ipc::WindowId NativeId() const { return m_id; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::int64_t OnMessage(const ipc::Message& m);
    // Clears this process's HTTP disk cache (cookies kept) or its cookies.
    void OnNavigateComplete();
    void LoadHotKeys();
    // A logical length of this window in the X server's device pixels.
    int DevicePixels(int logical) const;
    bool OnKeyPress(const QKeyEvent& key);
    bool Act(GameKeyAction action, const ipc::ForwardedKey& key, int bits);
    void OpenFavorite();
    void OnClicked();
    void OnTimer2();
    bool ParentAlive() const;
    void EndProcess();

    const std::uintptr_t m_hParentWnd;
    CGmWndDoc m_doc;
    CGmWndView* m_view = nullptr;
    std::unique_ptr<ipc::Endpoint> m_endpoint;
    ipc::WindowId m_id = 0;
    bool m_embedded = false;
    bool m_shown = false;
    bool m_favOpen = false;
    bool m_ending = false;
    HotKeySet m_hotKeys;
    SoundStateFilter m_sound;
    QTimer m_timer2;
    QTimer m_parentWatch; // the main window's X window, more often than timer 2 looks
};
