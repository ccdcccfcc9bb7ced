#include "mainwnd/AccountAdder.h"

#include "dialogs/AddAccDlg.h"
#include "mainwnd/Log.h"
#include "mainwnd/TabSession.h"
#include "skin/MessageBox.h"

#include <QTimer>

AccountAdder::AccountAdder(QWidget* window, TabSession& session)
    : QObject(window), m_window(window), m_session(session) {}

void AccountAdder::ShowChooser(QWidget* link) {
    if (!m_chooser) {
        m_chooser = new CAddAccDlg(m_window);
        m_chooser->EnsureInitialised();
        connect(m_chooser, &CAddAccDlg::addAccount, this, &AccountAdder::OnAddAccount, Qt::QueuedConnection);
    }
    const QRect at(link->mapToGlobal(QPoint(0, 0)), link->size());
    m_chooser->move(at.right() + 1 - m_chooser->width(), at.bottom() + 1);
    m_chooser->show();
    m_chooser->raise();
    m_chooser->activateWindow();
}

void AccountAdder::HideChooser() {
    if (m_chooser) m_chooser->hide();
}

void AccountAdder::OnAddAccount(bool newTab) {
    if (!newTab) {
        m_launchers.Start();
        return;
    }
    if (m_session.RequestTab()) return;
    if (m_bTabLimitBoxOpen) {
        qCDebug(lcMainWnd) << "another tab asked for while the tab limit's box is open";
        return;
    }
    // One box answers every request that comes while it is open. It runs from the
    // event loop, not inside the request's delivery, so that the message link goes
    // on handing requests over meanwhile.
    m_bTabLimitBoxOpen = true;
    QTimer::singleShot(0, this, [this] {
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("当前窗体只支持3个游戏页"));
        m_bTabLimitBoxOpen = false;
    });
}
