/*
 * Creates the system tray icon on the first Show and turns its activations into two signals.
 */
#include "mainwnd/TrayIcon.h"

#include "core/Constants.h"

#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

void TrayIcon::Show(const QIcon& icon) {
    // A later Show keeps the first icon and ignores the one passed in.
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(QString::fromUtf8(kAppTitle));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) emit toggleRequested();
        if (r == QSystemTrayIcon::Context) emit menuRequested();
    });
    m_tray->show();
}

void TrayIcon::Hide() {
    if (m_tray) m_tray->hide();
}
