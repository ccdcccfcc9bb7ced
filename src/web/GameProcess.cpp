#include "web/GameProcess.h"

#include "core/RunMode.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "web/LoginBkDlg.h"
#include "web/MainFrame.h"
#include "web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>

bool InitWebEngine() {
    return ProcessProfile() != nullptr;
}

DlgResult RunLoginBackground() {
    CLoginBkDlg background(g_hParentWnd);
    return background.exec() == static_cast<int>(DlgResult::Ok) ? DlgResult::Ok : DlgResult::Cancel;
}

void PostCloseToMainWindow(std::uintptr_t mainWindow) {
    ipc::PostMessage(mainWindow, ipc::CloseRequest{true}.ToMessage());
}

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
