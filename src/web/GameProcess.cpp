#include "web/GameProcess.h"

#include "web/MainFrame.h"

#include <QCoreApplication>
#include <QPointer>

// The pages are not built yet.
bool InitWebEngine() {
    return true;
}

// Without a login page the login counts as cancelled.
DlgResult RunLoginBackground() {
    return DlgResult::Cancel;
}

// There is no main window to tell yet.
void PostCloseToMainWindow(std::uintptr_t) {}

bool CreateGameWindow() {
    auto* frame = new CMainFrame;
    if (!frame->Create()) {
        delete frame;
        return false;
    }
    // The view goes before the engine and the application object do.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [f = QPointer<CMainFrame>(frame)] { delete f; });
    return true;
}
