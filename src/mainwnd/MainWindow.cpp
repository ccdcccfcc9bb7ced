#include "mainwnd/MainWindow.h"

// The main window is not built yet: the launcher ends after its start-up work.
int RunMainWindow() {
    return 0;
}
