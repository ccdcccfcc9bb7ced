#include "web/GameProcess.h"

#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "web/GmWndView.h"
#include "web/LoginBackground.h"
#include "web/LoginBkDlg.h"
#include "web/MainFrame.h"
#include "web/RenderWatch.h"
#include "web/WebProfile.h"
#include "webrules/StartUrl.h"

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
    // A game tab's page whose render process ended shows the notice in the tab;
    // the game hall reloads by itself once first.
    if (auto* view = frame->findChild<CGmWndView*>()) {
        const bool hall = IsGameHallStart();
        new CRenderWatch(view, frame, hall, hall ? QStringLiteral("game hall") : QStringLiteral("game page"),
                         hall ? QStringLiteral("游戏大厅页面意外停止，点击重新载入") : kGamePageStopped);
    }
    // The view goes before the engine and the application object do.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [f = QPointer<CMainFrame>(frame)] { delete f; });
    return true;
}
