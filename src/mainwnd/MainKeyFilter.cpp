// Keys pressed in the main window itself (its caption band, its buttons): the
// window-switch key, Escape and Space swallowed, Ctrl+D and F5 passed to the game.
#include "mainwnd/Quillet3Dlg.h"

#include "core/KeyRecording.h"
#include "core/VirtualKeys.h"
#include "ipc/Messages.h"
#include "mainwnd/Log.h"

#include <QApplication>
#include <QKeyEvent>

bool CQuillet3Dlg::FilterKey(int vk, int bits, bool sys) {
    if (MatchesHotKey(m_hotKeys.altWnd, vk, bits)) {
        qCDebug(lcMainWnd) << "window-switch key in the main window";
        NextTab();
        return true;
    }
    if (!sys && (vk == VK_ESCAPE || vk == VK_SPACE)) return true;
    const bool ctrlD = vk == 'D' && bits == kModCtrl;
    if ((ctrlD || vk == VK_F5) && !m_tabs.Empty()) {
        const ipc::Message m = ctrlD
                                   ? ipc::ForwardedKey{WM_CHAR, 4, 0x00200001, {}, false}.ToMessage()
                                   : ipc::ForwardedKey{WM_KEYDOWN, VK_F5, 0x003F0001, {}, false}.ToMessage();
        PostToShownGame(m);
        return true;
    }
    return false;
}

bool CQuillet3Dlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return CDlgEx::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return CDlgEx::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->isAutoRepeat() && key->key() == Qt::Key_D) return CDlgEx::eventFilter(watched, e);
    // The physical key's code, as the settings dialog recorded it.
    const int vk = RecordingKeyCode(key->key(), key->modifiers() & Qt::KeypadModifier, key->nativeScanCode());
    const int bits = ModifierBitsFromQt(static_cast<int>(key->modifiers()));
    if (vk && FilterKey(vk, bits, bits & kModAlt)) return true;
    return CDlgEx::eventFilter(watched, e);
}
