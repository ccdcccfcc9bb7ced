#include "app/CrashDump.h"
#include "app/Quillet3App.h"
#include "core/RunMode.h"
#include "platform/MemoryPolicy.h"
#include "web/WebProfile.h"

#include <QApplication>

int main(int argc, char** argv) {
    // First of all, so that a crash anywhere after this, even while the
    // application object is made, leaves its dump beside the program file (whose
    // path was noted as the process started).
    InstallCrashFilter();
    platform::ReturnLargeBlocksToSystem();
    SetProcessArguments(argc, argv);
    // The engine needs its schemes before the application object exists.
    RegisterAppScheme();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("6182Orvane"));
    CQuillet3App& app = TheApp();
    int rc = 0;
    if (app.InitInstance()) rc = qapp.exec();
    app.ExitInstance();
    return rc;
}
