#include "web/GameProcess.h"

#include "core/RunMode.h"
#include "ipc/Link.h"
#include "web/CLoginBkDlg.h"
#include "web/StartUrl.h"
#include "web/WebProfile.h"

bool InitWebEngine() {
    g_strStartUrl = GameHallAddress();
    return ProcessProfile() != nullptr;
}

DlgResult RunLoginBackground() {
    CLoginBkDlg background(g_hParentWnd);
    return background.exec() == static_cast<int>(DlgResult::Ok) ? DlgResult::Ok : DlgResult::Cancel;
}

void PostCloseToMainWindow(std::uintptr_t mainWindow) {
    ipc::PostMessage(mainWindow, {WM_SYSCOMMAND, SC_CLOSE, kLauncherMark, {}});
}

// Without a game window the process ends.
bool CreateGameWindow() {
    return false;
}
