#include "web/GameProcess.h"

#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "web/LoginBackground.h"
#include "web/LoginBkDlg.h"
#include "web/MainFrame.h"
#include "web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>

bool InitWebEngine(bool loginPage) {
    if (loginPage) PrepareLoginBackground();
    return ProcessProfile() != nullptr;
}

DlgResult RunLoginBackground(std::uintptr_t mainWindow, int mainWindowTabs) {
    CLoginBkDlg background(mainWindow, mainWindowTabs);
    return background.exec() == static_cast<int>(DlgResult::Ok) ? DlgResult::Ok : DlgResult::Cancel;
}

void PostCloseToMainWindow(std::uintptr_t mainWindow) {
    ipc::PostMessage(mainWindow, ipc::CloseRequest{true}.ToMessage());
}

bool CreateGameWindow(std::uintptr_t mainWindow) {
    auto* frame = new CMainFrame(mainWindow);
    if (!frame->Create()) {
        delete frame;
        return false;
    }
    // The view goes before the engine and the application object do.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [f = QPointer<CMainFrame>(frame)] { delete f; });
    return true;
}
