// The yardstick of the launcher's benchmarks: a bare Qt WebEngine program that
// shows one page, with nothing of the launcher around it.
//   bare-webview <url>
// Prints "step <name>" at its first steps and "loaded <ms since the epoch>" when the
// first load has finished.
#include <QApplication>
#include <QDateTime>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    std::puts("step main() reached");
    std::fflush(stdout);
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    std::puts("step application object made");
    std::fflush(stdout);
    QWebEngineView view;
    view.resize(1280, 770);
    bool first = true;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) {
        if (!first) return;
        first = false;
        std::printf("loaded %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
    });
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    std::puts("step page requested");
    std::fflush(stdout);
    view.show();
    return app.exec();
}
