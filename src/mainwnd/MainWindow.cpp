#include "mainwnd/MainWindow.h"

#include "mainwnd/Log.h"
#include "mainwnd/Quillet3Dlg.h"

#include <QApplication>
#include <QEventLoop>

int RunMainWindow(std::function<bool()> forcedUpdateCheck) {
    CQuillet3Dlg dlg;
    dlg.SetUpdateCheck(std::move(forcedUpdateCheck));
    // Not QDialog::exec(): a dialog in exec() leaves its loop as soon as it is
    // hidden, and hiding (the hide button, the tray icon, the boss key) must keep
    // the launcher and its games running. Only the dialog's end ends this loop.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::exit);
    dlg.show();
    const int result = loop.exec();
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    return result;
}
