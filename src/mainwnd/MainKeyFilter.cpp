/*
 * Handles key presses for the main window and its children from an application-wide filter.
 * eventFilter turns each press into a recorded key code and modifier bits and asks MainWindowKey,
 * which only decides, what to do. The press is then passed on, swallowed, turned into the next
 * tab, or posted to the shown game. The filter is installed on the application in the constructor
 * and removed in the destructor.
 */
#include "mainwnd/MainKeyFilter.h"

#include "core/HotKey.h"
#include "core/KeyRecording.h"
#include "core/VirtualKeys.h"
#include "mainwnd/Log.h"
#include "mainwnd/MainHotKeys.h"
#include "mainwnd/TabSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

MainKeyAction MainWindowKey(int vk, int bits, bool sys, bool switchKey, bool haveTabs) {
    using Kind = MainKeyAction::Kind;
    // The switch key is checked first, so it acts even when it is Escape or Space.
    if (switchKey) return {Kind::NextTab, {}};
    // Escape and Space are swallowed only without Alt; with Alt they go on to the later checks.
    if (!sys && (vk == VK_ESCAPE || vk == VK_SPACE)) return {Kind::Swallow, {}};
    // Only Ctrl alone counts: Ctrl+Shift+D is passed on.
    const bool ctrlD = vk == 'D' && bits == kModCtrl;
    // Without a tab, Ctrl+D and F5 are passed on like any other key.
    if ((ctrlD || vk == VK_F5) && haveTabs) {
        return {Kind::ToGame, ctrlD ? ipc::ForwardedKey{WM_CHAR, 4, 0x00200001, {}, false}
                                    : ipc::ForwardedKey{WM_KEYDOWN, VK_F5, 0x003F0001, {}, false}};
    }
    return {Kind::PassOn, {}};
}

MainKeyFilter::MainKeyFilter(QWidget* window, const MainHotKeys& hotKeys, TabSession& session)
    : QObject(window), m_window(window), m_hotKeys(hotKeys), m_session(session) {
    qApp->installEventFilter(this);
}

MainKeyFilter::~MainKeyFilter() {
    qApp->removeEventFilter(this);
}

bool MainKeyFilter::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Presses in other top-level windows are left to them.
    if (!w || w->window() != m_window) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // The favourite once per press.
    if (key->isAutoRepeat() && key->key() == Qt::Key_D) return false;
    // The physical key's code, as the settings dialog recorded it.
    const int vk = RecordingKeyCode(key->key(), key->modifiers() & Qt::KeypadModifier, key->nativeScanCode());
    const int bits = ModifierBitsFromQt(static_cast<int>(key->modifiers()));
    // A key with no recorded code is passed on untouched.
    if (!vk) return false;
    const MainKeyAction action =
        MainWindowKey(vk, bits, bits & kModAlt, m_hotKeys.IsSwitchKey(vk, bits), !m_session.Tabs().Empty());
    switch (action.kind) {
    case MainKeyAction::Kind::PassOn:
        return false;
    case MainKeyAction::Kind::Swallow:
        return true;
    case MainKeyAction::Kind::NextTab:
        qCDebug(lcMainWnd) << "window-switch key in the main window";
        m_session.NextTab();
        return true;
    case MainKeyAction::Kind::ToGame:
        m_session.PostToShownGame(action.key.ToMessage());
        return true;
    }
    // Reached only with a kind outside the enum; the press is passed on.
    return false;
}
