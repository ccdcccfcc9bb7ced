/*
 * Moves the dialog's top-level window when the page reports a drag from its background. It uses
 * the window system's own move first, and otherwise follows the cursor.
 */
#include "web/HtmDlgBridge.h"
#include "web/Log.h"

#include <QCursor>
#include <QWidget>
#include <QWindow>

HtmDlgBridge::HtmDlgBridge(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

void HtmDlgBridge::DragStart() {
    QWidget* window = m_dialog->window();
    m_bOwnMove = false;
    // On success the window manager drives the move, and DragMove does nothing.
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove()) return;
    qCDebug(lcWeb) << "no window manager move; moving the dialog ourselves";
    m_bOwnMove = true;
    // A cursor at (300,200) over a window at (250,180) keeps the offset (50,20).
    m_grabOffset = QCursor::pos() - window->pos();
}

void HtmDlgBridge::DragMove() {
    if (m_bOwnMove) m_dialog->window()->move(QCursor::pos() - m_grabOffset);
}

void HtmDlgBridge::DragEnd() {
    m_bOwnMove = false;
}
