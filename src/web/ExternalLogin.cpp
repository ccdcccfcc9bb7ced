#include "web/ExternalLogin.h"
#include "web/Log.h"
#include "web/QQLogin.h"

#include <QGuiApplication>
#include <QScreen>

void OpenExternalLogin(QWidget* loginPage, const QString& url, const QString& title) {
    qCDebug(lcWeb) << "external sign-in" << title << url;
    // The previous window goes once the current event is over: its page may be
    // inside one of its own message boxes right now.
    for (CQQLogin* previous : loginPage->findChildren<CQQLogin*>(Qt::FindDirectChildrenOnly)) {
        previous->hide();
        previous->deleteLater();
    }
    auto* frame = new CQQLogin(loginPage);
    frame->m_strUrl = url;
    frame->EnsureInitialised();
    frame->SetTitle(title);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame->move(screen->geometry().center() - frame->rect().center());
    frame->show();
}
