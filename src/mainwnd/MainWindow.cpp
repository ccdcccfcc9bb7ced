#include "mainwnd/MainWindow.h"

#include "mainwnd/MainWndLog.h"
#include "mainwnd/Quillet3Dlg.h"

Q_LOGGING_CATEGORY(lcMainWnd, "orvane.mainwnd", QtWarningMsg)

int RunMainWindow() {
    CQuillet3Dlg dlg;
    return dlg.exec();
}
