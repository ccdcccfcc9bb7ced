#include "web/GameProcess.h"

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

// Without a game window the process ends.
bool CreateGameWindow() {
    return false;
}
