#include "app/CrashDump.h"
#include "app/ProcessLog.h"
#include "app/Quillet3App.h"
#include "app/WebModule.h"
#include "core/CommandLineInfo.h"
#include "core/DisplayPlatform.h"
#include "core/Paths.h"
#include "core/RunMode.h"
#include "platform/MemoryPolicy.h"
#include "platform/StartProcess.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kHeapTrimMs = 10000;

} // namespace

int main(int argc, char** argv) {
    // "--help" and "--version" are answered before anything else happens.
    const std::vector<std::string> args(argv, argv + argc);
    if (const auto info = CommandLineInfo(args)) {
        std::fputs(info->c_str(), stdout);
        return 0;
    }
    // First of all, so that a crash anywhere after this, even while the
    // application object is made, leaves its dump beside the program file (whose
    // path was noted as the process started).
    InstallCrashFilter();
    // The start is classified once, here; the log and the application take it.
    const RunStart start = ClassifyRun(args, platform::ProgramPath(), InstallFolder());
    // Then the log file, so that whatever goes wrong from here on is in it.
    OpenProcessLog(args, start);
    // Only the processes that show pages load the web layer, and with it the web
    // engine. They load it before the application object exists: the engine's
    // start-up routine (the OpenGL context its views share) and its schemes must
    // be in place by then. The others never map the engine.
    const bool showsPages = ShowsWebPages(start);
    if (!showsPages) platform::ReturnLargeBlocksToSystem();
    const WebEntry* web = showsPages ? WebModule() : nullptr;
    if (web) web->RegisterAppScheme();
    // Game windows inside the main window and the keys of other programs need X11:
    // on a Wayland desktop the launcher runs through XWayland, and so do the
    // processes it starts (they inherit the choice).
    const std::string qpa = ChosenQtPlatform(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
    if (!qpa.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(qpa));
    // The web engine's own start-up report (GL types, Chromium flags) stays out of
    // the user's terminal; rules in QT_LOGGING_RULES still come first.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("6182Orvane"));
    // A page process's heap goes back to the system every few seconds rather than
    // block by block: its frames reuse their blocks in between.
    QTimer heapTrim;
    heapTrim.callOnTimeout(&platform::ReturnFreeHeapToSystem);
    if (showsPages) heapTrim.start(kHeapTrimMs);
    CQuillet3App app(web);
    const int rc = app.InitInstance(args, start);
    app.ExitInstance();
    CloseProcessLog(rc);
    if (!showsPages) {
        // A process that showed no page ends here, without taking the
        // application object apart: what it wrote is on disk, its reports are
        // sent and its windows are closed, and the teardown would only read the
        // font configuration such a process never loaded, just to release it
        // (some 10 ms and 4 MB).
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
