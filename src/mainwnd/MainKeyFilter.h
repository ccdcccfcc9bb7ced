#pragma once
// Keys pressed in the main window itself (its caption band, its buttons): the
// window-switch key, Escape and Space swallowed, Ctrl+D and F5 passed to the game.
#include "ipc/Messages.h"

#include <QObject>

class MainHotKeys;
class QWidget;
class TabSession;

struct MainKeyAction {
    enum class Kind { PassOn, Swallow, NextTab, ToGame };
    Kind kind = Kind::PassOn;
    ipc::ForwardedKey key; // for ToGame: the key the shown game gets
};

// A key-down with the modifiers held (sys: with Alt); switchKey: it is the
// window-switch key; haveTabs: the window has a game tab.
MainKeyAction MainWindowKey(int vk, int bits, bool sys, bool switchKey, bool haveTabs);

// Watches the application's key presses for those of `window` and its children.
class MainKeyFilter : public QObject {
    Q_OBJECT
public:
    MainKeyFilter(QWidget* window, const MainHotKeys& hotKeys, TabSession& session);
    ~MainKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    const MainHotKeys& m_hotKeys;
    TabSession& m_session;
};
