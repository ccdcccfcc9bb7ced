#include "app/CrashDump.h"
#include "app/Quillet3App.h"
#include "core/DisplayPlatform.h"
#include "platform/MemoryPolicy.h"
#include "web/WebProfile.h"

#include <QApplication>

#include <cstdlib>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // First of all, so that a crash anywhere after this, even while the
    // application object is made, leaves its dump beside the program file (whose
    // path was noted as the process started).
    InstallCrashFilter();
    platform::ReturnLargeBlocksToSystem();
    // The arguments as given, before the application object takes its own out.
    const std::vector<std::string> args(argv, argv + argc);
    // The engine needs its schemes before the application object exists.
    RegisterAppScheme();
    // Game windows inside the main window and the keys of other programs need X11:
    // on a Wayland desktop the launcher runs through XWayland, and so do the
    // processes it starts (they inherit the choice).
    const std::string qpa = ChosenQtPlatform(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
    if (!qpa.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(qpa));
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("6182Orvane"));
    CQuillet3App app;
    const int rc = app.InitInstance(args);
    app.ExitInstance();
    return rc;
}
